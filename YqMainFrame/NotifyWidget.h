// The one-line strip between the tool bar and the workspace tabs: one notice
// at a time, a title and a link, most often the path of a file the client
// has just saved; the link opens the folder that holds it.
#pragma once

#include "YqMainFrameGlobal.h"

#include <IClientUiElement.h>

#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QPushButton;

class YQMAINFRAME_EXPORT NotifyWidget : public QWidget, public IClientUiElement
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    explicit NotifyWidget(QWidget* parent = nullptr);

    // 1 shows a QStringList* {title, text}; 2 hides a warning or an error.
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;
    void unInit(void* context) override;

    QString title() const;
    QString linkText() const { return _link; }

public slots:
    void onCloseBtnClicked();
    void openFile(const QString& fileFullName);

private:
    void showNotice(const QStringList& notice);
    void slideIn(QLabel* label, QPropertyAnimation* animation);

    QLabel* _titleLabel = nullptr;
    QLabel* _textLabel = nullptr;
    QPushButton* _closeBtn = nullptr;
    QPropertyAnimation* _titleAnimation = nullptr;
    QPropertyAnimation* _textAnimation = nullptr;
    QString _link;
};
