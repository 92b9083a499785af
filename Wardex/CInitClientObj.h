// Has the shared-data library register the access plug-ins for as long as
// it lives; the client logic and the main window rely on that.
#pragma once

class CInitClientObj
{
public:
    CInitClientObj();
    ~CInitClientObj();
    CInitClientObj(const CInitClientObj&) = delete;
    CInitClientObj& operator=(const CInitClientObj&) = delete;
};
