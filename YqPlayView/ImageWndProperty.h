// A picture cell's property panel on the view setup page: the path of its
// picture and a chooser for another. The panel belongs to the page and may
// outlive its window: then it does nothing.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QPointer>
#include <QWidget>

class ImageWnd;
class QLineEdit;
class QPushButton;

class YQPLAYVIEW_EXPORT ImageWndProperty : public QWidget
{
    Q_OBJECT

public:
    explicit ImageWndProperty(QWidget* parent = nullptr);
    ~ImageWndProperty() override;

    void init(ImageWnd* wnd);
    QLineEdit* pathEdit() const { return _pathEdit; }
    QPushButton* browseButton() const { return _browseBtn; }

public slots:
    void onPreviewBtnClicked();

private:
    bool windowUsable() const;

    QLineEdit* _pathEdit = nullptr;
    QPushButton* _browseBtn = nullptr;
    QPointer<ImageWnd> _wnd;
};
