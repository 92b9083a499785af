// The small modal "About" box: the application's logo and its version line.
#pragma once

#include "YqMainFrameGlobal.h"

#include <QDialog>

class YQMAINFRAME_EXPORT AboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDlg(QWidget* parent = nullptr);
};
