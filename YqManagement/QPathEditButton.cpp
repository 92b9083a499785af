/*
 * Shows a folder that changes through the browse button or setText, both of which end in
 * validPath. That tests the length, lets writable make and probe the folder, and only then updates
 * the field and emits textChanged. A refused folder brings up a warning and leaves the field as it
 * was.
 */
#include "QPathEditButton.h"

#include "CPathEdit.h"
#include "StorageBox.h"

#include <DialogService.h>

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>

QPathEditButton::QPathEditButton(const QString& text, QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setContentsMargins(0, 0, 0, 0);
    m_edit = new CPathEdit(this);
    m_edit->setObjectName(QStringLiteral("pathEdit"));
    m_edit->setReadOnly(true);
    m_edit->setStyleSheet(QStringLiteral("CPathEdit{border-radius: 0;min-height:19;}"));
    m_edit->setText(text);
    m_button = new QPushButton(QStringLiteral("..."), this);
    m_button->setObjectName(QStringLiteral("pathButton"));
    m_button->setFixedWidth(21);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit, 0, Qt::AlignVCenter);
    layout->addWidget(m_button);
    connect(m_edit, &QLineEdit::textChanged, this, &QPathEditButton::textChanged);
    connect(m_button, &QPushButton::clicked, this, &QPathEditButton::selPath);
}

QPathEditButton::~QPathEditButton() = default;

QString QPathEditButton::text() const
{
    return m_edit->text();
}

void QPathEditButton::setText(const QString& path)
{
    validPath(path);
}

void QPathEditButton::selPath()
{
    QString folder = DialogService::current().chooseFolder(this, QString(), QString());
    if (folder.isEmpty())
        return;
    // With a forward slash throughout, the probe's path in writable does not mix separators.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    validPath(folder);
}

void QPathEditButton::setBtnShow()
{
    m_button->show();
}

void QPathEditButton::setBtnHide()
{
    m_button->hide();
}

// The length is tested first because writable creates the folder. It counts UTF-8 bytes, not
// characters: 100 characters of 3 bytes each make 300 and are refused.
void QPathEditButton::validPath(const QString& path)
{
    // A longer folder would be cut in the storage record, and a cut folder
    // is another folder.
    if (path.toUtf8().size() > kMaxPathBytes) {
        refuse(tr("The path is too long: at most %1 bytes.").arg(kMaxPathBytes));
        return;
    }
    if (!writable(path)) {
        refuse(tr("You do not have permission to operate this path!"));
        return;
    }
    m_edit->setText(path);
    // The line edit's own signal stays silent when the text does not change; this one is sent for
    // each accepted folder, even the same one again.
    emit textChanged(path);
}

bool QPathEditButton::writable(const QString& path) const
{
    // Succeeds on an existing folder too. A folder made here stays, even when the probe then
    // fails.
    if (!QDir().mkpath(path))
        return false;
    QFile probe(QStringLiteral("%1/%2").arg(path, QStringLiteral("in.txt")));
    // A probe of its own is made and removed; one found there is only
    // opened, never truncated.
    const bool existed = probe.exists();
    if (!existed) {
        if (!probe.open(QIODevice::WriteOnly))
            return false;
        // Closed before the second open, because opening a QFile that is already open fails.
        probe.close();
    }
    const bool opened = probe.open(QIODevice::ReadWrite);
    probe.close();
    if (!existed)
        probe.remove();
    return opened;
}

void QPathEditButton::refuse(const QString& text)
{
    StorageBox::ask(this, QMessageBox::Warning, text, {tr("OK")});
}
