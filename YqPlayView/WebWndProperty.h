// A web cell's property panel on the view setup page: the page's address
// and the address dialog to change it. The panel belongs to the page and may
// outlive its window: then it does nothing.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;
class WebWnd;

class YQPLAYVIEW_EXPORT WebWndProperty : public QWidget
{
    Q_OBJECT

public:
    explicit WebWndProperty(QWidget* parent = nullptr);
    ~WebWndProperty() override;

    void init(WebWnd* wnd);
    QLineEdit* addressEdit() const { return _addressEdit; }
    QPushButton* alterButton() const { return _alterBtn; }

public slots:
    void onAlterBtnClicked();

private:
    bool windowUsable() const;

    QLineEdit* _addressEdit = nullptr;
    QPushButton* _alterBtn = nullptr;
    QPointer<WebWnd> _wnd;
};
