// Table object of table carousel: the cameras one cell content shows in turn.
// Queries that succeed without a row give a list of count 0.
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <string>

namespace stowbase {

class CarouselDao {
public:
    CarouselDao(stowaccess::DataAccess* access, std::string dbName);

    // Also prints its statement on standard output.
    int InsertCarouselImp(const T_CarouselInfo& record);
    int InsertCarouselImp(const T_CarouselInfo* records, int count);
    int UpdateCarouselImp(const T_CarouselInfo& record);
    // Every entry of the cell content; -1 and nothing sent for an empty key.
    int DeleteCarouselImp(const std::string& itemInfoGuid);
    // Every entry of each record's cell content.
    int DeleteCarouselImp(const T_CarouselInfo* records, int count);
    // The entries of the cell content (every entry for an empty key), by nIndex.
    T_CarouselInfoList* QueryCarouselImp(std::string itemInfoGuid);
    // The entries of the given cell contents; null and nothing sent without any.
    T_CarouselInfoList* QueryCarouselImp(const T_ViewItemInfo* contents, int count);
    void ReleaseCarouselList(T_CarouselInfoList* list);
    static int SetValue(stowaccess::ResultSet* rs, T_CarouselInfo* record);

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
