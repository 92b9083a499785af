// How an export task ended: finished (with a link that opens the folder of
// its file), cancelled by the user, or failed with the reason. The task is
// read only while the dialog is built.
#pragma once

#include "YqExportListPageGlobal.h"

#include <yq/YqRecords.h>

#include <QDialog>

class QLabel;

class YQEXPORTLISTPAGE_EXPORT DetailInfoDialog : public QDialog
{
    Q_OBJECT

public:
    DetailInfoDialog(YQ::_EXPORT_TASK* task, QWidget* parent = nullptr);
    ~DetailInfoDialog() override;

public slots:
    void openFile(const QString& fileFullName);

private:
    void setTexts(const YQ::_EXPORT_TASK& task);

    QLabel* _stateCaption = nullptr;
    QLabel* _stateLabel = nullptr;
    QLabel* _detailCaption = nullptr;
    QLabel* _detailLabel = nullptr;
};
