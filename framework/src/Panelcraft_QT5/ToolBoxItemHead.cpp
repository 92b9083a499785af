/*
 * Builds the head and switches its parts with the section's state. A press on the title is caught
 * by the event filter and only reported; the look changes when the owner calls setSelected. The
 * head button reports its role, and for a search head also folds the search field in or out.
 */
#include "ToolBoxItemHead.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ToolBoxItemHead::ToolBoxItemHead(const QString& title, ToolBoxItemHeadButtonRole role, QWidget* parent)
    : QFrame(parent)
    , _role(role)
{
    _titleBtn = new QPushButton(title, this);
    _titleBtn->setCheckable(true);
    _titleBtn->setFixedHeight(32);
    _titleBtn->setObjectName("headerLabel");
    _titleBtn->installEventFilter(this);

    // Created after the title button, so it lies on top where the two share a grid cell.
    _headBtn = new QPushButton(this);
    _headBtn->setFixedSize(30, 30);
    _headBtn->setIconSize(QSize(28, 28));
    if (role == SearchButton)
        _headBtn->setObjectName("searchBtn");
    else if (role == AddButton)
        _headBtn->setObjectName("addBtn");
    _headBtn->hide();
    connect(_headBtn, &QPushButton::clicked, this, &ToolBoxItemHead::onBtnClicked);

    _searchPanel = new QWidget(this);
    _searchPanel->setFixedHeight(50);
    _searchPanel->hide();
    auto* searchLayout = new QHBoxLayout(_searchPanel);
    searchLayout->setSpacing(1);
    searchLayout->setContentsMargins(2, 2, 2, 2);
    searchLayout->addWidget(new QLabel(tr("Search"), _searchPanel), 0, Qt::AlignLeft);
    _searchEdit = new QLineEdit(_searchPanel);
    _searchEdit->setObjectName("lineEdit");
    _searchEdit->setMinimumHeight(25);
    searchLayout->addWidget(_searchEdit);
    connect(_searchEdit, &QLineEdit::textChanged, this, &ToolBoxItemHead::searchTextChanged);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(_titleBtn, 0, 0);
    grid->addWidget(_headBtn, 0, 0, Qt::AlignRight);
    layout->addLayout(grid);
    layout->addWidget(_searchPanel);
    setMinimumHeight(32);
}

void ToolBoxItemHead::setSelected(bool selected)
{
    // Without a role the button has no use and stays hidden, as the constructor left it.
    if (_role != NoButton)
        _headBtn->setVisible(selected);
    if (selected) {
        // An empty search field stays folded away.
        _searchPanel->setVisible(!_searchEdit->text().isEmpty());
        _titleBtn->setChecked(true);
        return;
    }
    // The text is kept, so a section with a search typed in shows its field again when reopened.
    _searchPanel->hide();
    _titleBtn->setChecked(false);
}

void ToolBoxItemHead::onBtnClicked()
{
    // isVisibleTo looks at the panel's own state up to this head, so a hidden window does not make
    // an unfolded panel count as folded.
    if (_role == SearchButton)
        _searchPanel->setVisible(!_searchPanel->isVisibleTo(this));
    emit buttonClicked(_role);
}

bool ToolBoxItemHead::eventFilter(QObject* watched, QEvent* event)
{
    // The second press of a quick pair arrives as a double click; left out, it would reach the
    // button and could toggle its checked state.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (watched == _titleBtn && press) {
        // Consumed: only setSelected changes the title's checked state.
        emit clicked();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
