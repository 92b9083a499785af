/*
 * Builds a two-row dialog, a state and its detail, and fills it once from an export task. The
 * constructor makes the labels and layouts first and then calls setTexts, which needs them; the
 * task pointer is not stored. For a finished task the detail is a link, and activating it runs
 * openFile, which opens the folder that holds the file or reports that it could not.
 */
#include "DetailInfoDialog.h"

#include "DetailLink.h"

#include <DialogService.h>
#include <RecordGaps.h>
#include <YqLogic.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// 30 x 20 as laid out, wider where the font needs it: a cut caption read
// "Stat" and "Det".
void fitCaption(QLabel* caption)
{
    caption->setFixedSize(std::max(30, caption->sizeHint().width()), 20);
}

} // namespace

// A null task is accepted and leaves both texts empty.
DetailInfoDialog::DetailInfoDialog(YQ::_EXPORT_TASK* task, QWidget* parent) : QDialog(parent)
{
    _stateCaption = new QLabel(tr("State:"), this);
    fitCaption(_stateCaption);
    _stateLabel = new QLabel(this);
    _stateLabel->setObjectName("stateLabel");
    _detailCaption = new QLabel(tr("Detail:"), this);
    fitCaption(_detailCaption);
    _detailLabel = new QLabel(this);
    _detailLabel->setObjectName("detailLabel");
    _detailLabel->setWordWrap(true);
    // QLabel emits linkActivated with the link's target as long as it is not told to open links
    // itself, so openFile receives the file name.
    connect(_detailLabel, &QLabel::linkActivated, this, &DetailInfoDialog::openFile);

    auto* stateRow = new QHBoxLayout;
    stateRow->addWidget(_stateCaption);
    stateRow->addWidget(_stateLabel);
    auto* detailRow = new QHBoxLayout;
    detailRow->addWidget(_detailCaption);
    detailRow->addWidget(_detailLabel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(stateRow);
    column->addLayout(detailRow);

    setStyleSheet(g_strStyleSheet);
    setWindowTitle(tr("Detail information"));
    setMinimumSize(600, 100);
    if (task != nullptr)
        setTexts(*task);
}

DetailInfoDialog::~DetailInfoDialog() = default;

void DetailInfoDialog::setTexts(const YQ::_EXPORT_TASK& task)
{
    switch (task.State) {
    case YQ::FinishedState:
        _stateLabel->setText(tr("Download finished"));
        // The label shows rich text, so the gap text is escaped before it joins the link. The link
        // is markup already and must not be escaped again.
        if (task.LeftOut.empty()) {
            _detailLabel->setText(DetailLink::html(task.FullFileName));
            break;
        }
        // What the range held is exported; what it did not is named.
        _detailLabel->setText(DetailLink::html(task.FullFileName) + QStringLiteral("<br>")
                              + tr("No record, left out: %1").arg(RecordGaps::text(task.LeftOut)).toHtmlEscaped());
        break;
    case YQ::CancelState:
        _stateLabel->setText(tr("Download cancel"));
        _detailLabel->setText(tr("User cancel"));
        break;
    case YQ::ErrorState:
        _stateLabel->setText(tr("Download error"));
        // An error type not listed here leaves the detail empty under the state "Download error".
        if (task.ErrorType == YQ::CreatePathError)
            _detailLabel->setText(tr("Create path error"));
        else if (task.ErrorType == YQ::OpenStreamError)
            _detailLabel->setText(tr("Open stream failed"));
        else if (task.ErrorType == YQ::ConnectionCloseError)
            _detailLabel->setText(tr("Connection close"));
        else if (task.ErrorType == YQ::NoRecordError)
            _detailLabel->setText(tr("No record"));
        break;
    default:
        break;
    }
}

void DetailInfoDialog::openFile(const QString& fileFullName)
{
    // For "/srv/video/a.mp4" the last slash is at 10 and the folder is "/srv/video"; for "/a.mp4"
    // it is at 0 and the folder is "/". Without a slash the name is passed on as it stands.
    const int slash = fileFullName.lastIndexOf(QLatin1Char('/'));
    QString folder = fileFullName;
    if (slash > 0)
        folder = fileFullName.left(slash);
    else if (slash == 0)
        folder = QStringLiteral("/"); // a file directly under the root
    DialogService& dialogs = DialogService::current();
    if (dialogs.openFolder(folder))
        return;
    dialogs.ask(this, DialogMessage::withRoles(QMessageBox::Information, tr("Open File"), tr("Open File Error!"),
                                               {{tr("Ok"), QMessageBox::AcceptRole}}));
}
