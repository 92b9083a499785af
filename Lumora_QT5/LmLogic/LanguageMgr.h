// The interface language of the earlier client: read from params.ini in the
// working directory, its translations installed from the library's resource
// file, and the table of the two languages offered. GUI thread only.
#pragma once

#include "LmLogicGlobal.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTranslator>

class QApplication;

class LMLOGIC_EXPORT LanguageMgr : public QObject
{
    Q_OBJECT

public:
    explicit LanguageMgr(QObject* parent = nullptr);
    ~LanguageMgr() override;

    void init(QApplication* app);
    void createSuportedLanguages();
    // Sorted display names, built on the first call that finds the list
    // empty and kept from then on.
    QStringList& suportedLanguages();
    // Empty for a current code the table has no row for.
    QString currentLan();
    QString currentLanCode();
    // Empty for a name the table lacks.
    QString coverToLanCode(const QString& name);

private:
    // Parented on the application, which may delete them first.
    QPointer<QTranslator> _appTranslator;
    QPointer<QTranslator> _qtTranslator;
    QStringList _supported;
    QString _currentCode = QStringLiteral("en_US");
    QMap<QString, QString> _languages;
};
