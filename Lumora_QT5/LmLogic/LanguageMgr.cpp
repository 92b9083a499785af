/*
 * Reads the language code from the settings, loads the matching Qt translators and keeps a map
 * from display name to code. init() has to run before the name lookups, because it fills that map.
 */
#include "LanguageMgr.h"

#include <QApplication>
#include <QSettings>

namespace {

const char* const kTranslations = ":/Resources/translation/";

} // namespace

LanguageMgr::LanguageMgr(QObject* parent) : QObject(parent)
{
}

LanguageMgr::~LanguageMgr()
{
    delete _appTranslator;
    delete _qtTranslator;
}

void LanguageMgr::init(QApplication* app)
{
    // No directory: the file is looked up in the working directory.
    QSettings settings(QStringLiteral("params.ini"), QSettings::IniFormat);
    // A missing key gives en_US. A code other than the two handled below is kept, but no
    // translator is installed for it.
    _currentCode = settings.value(QStringLiteral("language/currentLanCode"), QStringLiteral("en_US")).toString();
    // A repeated init() replaces the earlier translators; the destructor of a QTranslator also
    // takes it out of the application.
    delete _appTranslator;
    delete _qtTranslator;
    _appTranslator = new QTranslator(app);
    _qtTranslator = new QTranslator(app);
    const QString dir = QString::fromLatin1(kTranslations);
    if (_currentCode == QLatin1String("en_US")) {
        if (_appTranslator->load(dir + "en_US.qm"))
            QCoreApplication::installTranslator(_appTranslator);
    } else if (_currentCode == QLatin1String("zh_CN")) {
        if (_appTranslator->load(dir + "zh_CN.qm"))
            QCoreApplication::installTranslator(_appTranslator);
        if (_qtTranslator->load(dir + "qt_zh_CN.qm"))
            QCoreApplication::installTranslator(_qtTranslator);
    }
    // Runs after the installation, so tr() can already return the names in the chosen language.
    createSuportedLanguages();
}

void LanguageMgr::createSuportedLanguages()
{
    _languages.clear();
    _languages.insert(tr("Chinese Simplified"), QStringLiteral("zh_CN"));
    _languages.insert(tr("English"), QStringLiteral("en_US"));
}

QStringList& LanguageMgr::suportedLanguages()
{
    if (!_supported.isEmpty())
        return _supported;
    // The keys are the translated names, so the list holds the wording in force when it was built.
    _supported = _languages.keys();
    _supported.sort(Qt::CaseSensitive);
    return _supported;
}

QString LanguageMgr::currentLan()
{
    for (auto it = _languages.constBegin(); it != _languages.constEnd(); ++it) {
        if (it.value() == _currentCode)
            return it.key();
    }
    return QString();
}

QString LanguageMgr::currentLanCode()
{
    return _currentCode;
}

QString LanguageMgr::coverToLanCode(const QString& name)
{
    return _languages.value(name);
}
