// A widget for device groups that no page shows yet.
#pragma once

#include <YqManagementGlobal.h>

#include <QWidget>

class YQMANAGEMENT_EXPORT ManageGroupWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ManageGroupWidget(QWidget* parent = nullptr);
};
