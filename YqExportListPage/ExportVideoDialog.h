// The small modal dialog in which the operator names an export task and
// chooses the folder for its files. It checks only that both texts are
// there; the caller reads them unchanged and starts the export.
#pragma once

#include "YqExportListPageGlobal.h"

#include <QDateTime>
#include <QDialog>
#include <QLineEdit>
#include <QString>

#include <string>
#include <vector>

class QPushButton;

class YQEXPORTLISTPAGE_EXPORT ExportVideoDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ExportVideoDialog(QWidget* parent = nullptr);
    ~ExportVideoDialog() override;

    void setExportName(const QString& name);
    void setExportPath(const QString& path);
    QString exportName() const { return _nameEdit->text(); }
    QString exportPath() const { return _pathEdit->text(); }

    // The dialog, titled and named as given, proposing the export folder of
    // params.ini; false when the operator cancels, else the task name and
    // folder he confirmed.
    static bool confirm(QWidget* parent, const QString& title, const QString& name, QString& exportName,
                        QString& exportPath);
    // The pages' export of a time range of channels: the dialog, titled and
    // named as given, proposes the export folder of params.ini; once the
    // operator confirms, the range of every channel goes into the export
    // queue. True when handled (queued, or the dialog cancelled).
    static bool exportRange(QWidget* parent, const QString& title, const QString& name,
                            const std::vector<std::string>& channelGuids, const QDateTime& start,
                            const QDateTime& end);
    // The play pages' export of a time-line selection over the checked
    // cells: false (nothing to export) without a cell or for 500 ms or
    // less; else exportRange titled "Export Video", named
    // "Export<start>To<end>".
    static bool exportSelection(QWidget* parent, const std::vector<char*>& checkedGuids, const QDateTime& start,
                                const QDateTime& end);

private slots:
    void onPreviewPathBtnClicked();
    void onExportBtnClicked();
    void onCancelBtnClicked();

private:
    QPushButton* makeButton(const QString& text, const char* name);

    QLineEdit* _nameEdit = nullptr;
    QLineEdit* _pathEdit = nullptr;
};
