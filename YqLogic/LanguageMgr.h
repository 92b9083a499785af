// Chooses the interface language once at start-up from params.ini beside
// the program (the system locale's code when none is set), installs the
// client's and Qt's translations of it and offers the table of languages
// whose translation is present. GUI thread only.
#pragma once

#include "YqLogicGlobal.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTranslator>

class QApplication;

class YQLOGIC_EXPORT LanguageMgr : public QObject
{
    Q_OBJECT

public:
    explicit LanguageMgr(QObject* parent = nullptr);
    ~LanguageMgr() override;

    void init(QApplication* app);
    // Names of the languages with a client translation file, sorted; built
    // on the first call that finds any.
    QStringList& suportedLanguages();
    QString curLanguage();
    // The language the interface shows: the current one when its
    // translation was installed, otherwise English, the language of the
    // untranslated texts.
    QString languageInUse();
    QString curCode() const;
    QString lanToCode(const QString& name);
    QString codeToLan(const QString& code);

protected:
    // The folder that holds params.ini and translation/client/.
    virtual QString baseDir() const;

private:
    QString translationDir() const;

    // The application owns them too, and may delete them first.
    QPointer<QTranslator> _appTranslator;
    QPointer<QTranslator> _qtTranslator;
    QStringList _supported;
    QString _curCode = QStringLiteral("en_US");
    bool _translated = false;
    QMap<QString, QString> _nameToCode;
    QMap<QString, QString> _codeToName;
};
