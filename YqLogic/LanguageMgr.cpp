/*
 * Loads the translations for the configured language and maps between language codes and their
 * displayed names. Start-up has to come first: it settles the current code, installs the
 * translators and fills both maps, which the lookups and the list of supported languages then
 * read. Before that the maps are empty and each name or code lookup gives an empty string.
 */
#include "LanguageMgr.h"

#include "ClientParams.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>

LanguageMgr::LanguageMgr(QObject* parent) : QObject(parent)
{
}

// The pointers turn null when the application has already deleted the translators, and deleting
// null does nothing.
LanguageMgr::~LanguageMgr()
{
    delete _appTranslator;
    delete _qtTranslator;
}

QString LanguageMgr::baseDir() const
{
    return QCoreApplication::applicationDirPath();
}

QString LanguageMgr::translationDir() const
{
    return baseDir() + "/translation/client/";
}

void LanguageMgr::init(QApplication* app)
{
    const ClientParams params(baseDir());
    // A code that is not a locale name reads as empty, so the file names
    // below stay inside the translation folder.
    _curCode = params.languageCode();
    // A repeated call replaces the earlier translators; deleting one also removes it from the
    // application.
    delete _appTranslator;
    delete _qtTranslator;
    _appTranslator = new QTranslator(app);
    _qtTranslator = new QTranslator(app);
    if (_curCode.isEmpty()) {
        // The system's code, such as de_DE, is stored as the setting, so later starts use it even
        // if the system locale changes.
        _curCode = QLocale::system().name();
        params.setLanguageCode(_curCode);
    }
    // The folder goes apart from the name: the translator shortens the name
    // at "_" and "." while it looks for a file, and must not shorten the
    // folder's path with it.
    _translated = _appTranslator->load(_curCode, translationDir());
    if (_translated)
        QCoreApplication::installTranslator(_appTranslator);
    // Qt's own texts are optional: a missing file leaves them untranslated and does not affect the
    // result kept for the client's translation.
    if (_qtTranslator->load("qt_" + _curCode, translationDir()))
        QCoreApplication::installTranslator(_qtTranslator);

    // Has to follow the installation above, because tr() translates at this moment and the names
    // would otherwise stay in English.
    const std::pair<const char*, QString> table[] = {
        {"zh_CN", tr("Chinese Simplified")}, {"en_US", tr("English")},    {"zh_HK", tr("Chinese Traditional")},
        {"ru_RU", tr("Russian")},            {"ko_KR", tr("Korean")},     {"pl_PL", tr("Polish")},
        {"fr_FR", tr("French")},             {"ja_JP", tr("Japanese")},   {"es_ES", tr("Spanish")},
        {"pt_PT", tr("Portuguese")},         {"it_IT", tr("Italian")},    {"he_IL", tr("Hebrew")},
        {"tr_TR", tr("Turkish")},            {"bg_BG", tr("Bulgaria")},   {"fa_IR", tr("Persian")},
        {"de_DE", tr("German")},             {"af_ZA", tr("Dutch")},      {"uk_UA", tr("Ukraine")},
    };
    _nameToCode.clear();
    _codeToName.clear();
    for (const auto& row : table)
        _nameToCode.insert(row.second, QString::fromLatin1(row.first));
    for (const auto& row : table)
        _codeToName.insert(QString::fromLatin1(row.first), row.second);
}

QStringList& LanguageMgr::suportedLanguages()
{
    // Only a list with entries is kept; an empty result makes the next call scan the folder again.
    if (!_supported.isEmpty())
        return _supported;
    QDir dir(translationDir());
    const QFileInfoList entries = dir.entryInfoList();
    for (const QFileInfo& entry : entries) {
        if (entry.suffix() != "qm")
            continue;
        // The name up to the first dot: de_DE.qm gives de_DE, while qt_de_DE.qm is one of Qt's
        // files and is skipped below.
        const QString code = entry.baseName();
        if (code.left(2) == "qt")
            continue;
        // A file whose code is not in the table has no name to show and is left out.
        auto it = _codeToName.constFind(code);
        if (it != _codeToName.constEnd())
            _supported.append(it.value());
    }
    _supported.sort(Qt::CaseSensitive);
    return _supported;
}

QString LanguageMgr::curLanguage()
{
    return _codeToName.value(_curCode);
}

QString LanguageMgr::languageInUse()
{
    const QString current = curLanguage();
    // A translation may be installed for a code the table lacks; its name is then empty and
    // English is given instead.
    if (_translated && !current.isEmpty())
        return current;
    return codeToLan(QStringLiteral("en_US"));
}

QString LanguageMgr::curCode() const
{
    return _curCode;
}

QString LanguageMgr::lanToCode(const QString& name)
{
    return _nameToCode.value(name);
}

QString LanguageMgr::codeToLan(const QString& code)
{
    return _codeToName.value(code);
}
