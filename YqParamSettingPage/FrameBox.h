// The header bar of a section or of the page: a title on the left, controls
// added after it at the right end.
#pragma once

#include "YqParamSettingPageGlobal.h"

#include <QFrame>

#include <vector>

class QHBoxLayout;
class QLabel;

class YQPARAMSETTINGPAGE_EXPORT FrameBox : public QFrame
{
    Q_OBJECT

public:
    explicit FrameBox(QWidget* parent = nullptr);
    ~FrameBox() override;

    void AddTitile(QLabel* label);
    void AddControls(QWidget* widget);

private:
    QHBoxLayout* _layout = nullptr;
    std::vector<QWidget*> _widgets;
};
