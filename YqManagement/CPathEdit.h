// The field of the recording-folder editor; it tells when it gains and
// loses the focus.
#pragma once

#include "YqManagementGlobal.h"

#include <QLineEdit>

class YQMANAGEMENT_EXPORT CPathEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CPathEdit(QWidget* parent = nullptr);
    ~CPathEdit() override;

signals:
    void focusIn();
    void focusOut();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
