// Editor of a picture map or hot region: its name and picture file. Every
// change typed into an editor is written into the node at once; without a
// node the widget is a plain form whose editors its owner reads.
#pragma once

#include "YqLogicGlobal.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

class EMapTreeNode;

class YQLOGIC_EXPORT CustomizeMapNodePropertyWidget : public QWidget {
    Q_OBJECT
public:
    explicit CustomizeMapNodePropertyWidget(EMapTreeNode* node, QWidget* parent = nullptr);
    ~CustomizeMapNodePropertyWidget() override;

    QLineEdit* _nameEdit;
    QLineEdit* _imageFileEdit;
    QPushButton* _previewBtn;
    QTextEdit* _discriptionEdit; // hidden, not in the layout
    EMapTreeNode* _node;

protected slots:
    void onNameEditTextChanged();
    void onImageFileEditTextChanged();
    void onDiscriptionEditTextChanged();
    void onPreviewBtnClicked();

private:
    void _init();
};
