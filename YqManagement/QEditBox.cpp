/*
 * Couples a number field with a unit list, so that the user sees whole days, hours or minutes
 * while callers deal in minutes. setText splits a minute count into number and unit, and time
 * multiplies them back through kUnits. A change of unit leaves the number as it is, so the time it
 * stands for changes; lengthChange then sets the new range and caps the number.
 */
#include "QEditBox.h"

#include "StorageWords.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>

namespace {

// kUnits is indexed by QEditBox::Unit, which is also the order of the items in m_unit; all three
// must stay in step.
struct UnitLimits {
    int minutes;
    int maximum;
};

// Minutes per unit and the largest number of each unit.
const UnitLimits kUnits[] = {{1440, 365}, {60, 8760}, {1, 52560}};

} // namespace

QEditBox::QEditBox(QWidget* parent) : QWidget(parent)
{
    m_number = new QLineEdit(this);
    m_number->setStyleSheet(QStringLiteral("QLineEdit{border-radius: 0;min-width:10;}"));
    m_validator = new QIntValidator(0, 365, this);
    m_number->setValidator(m_validator);
    m_unit = new QComboBox(this);
    m_unit->addItems({StorageWords::day(), StorageWords::hour(), StorageWords::minute()});
    m_unit->setMinimumWidth(60);
    m_unit->setMaximumWidth(60);
    m_unit->setStyleSheet(QStringLiteral("QComboBox{border-radius: 0;border-left: 1px solid darkgray;}"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_number);
    layout->addWidget(m_unit);

    connect(m_number, &QLineEdit::editingFinished, this, qOverload<>(&QEditBox::textCheck));
    connect(m_number, &QLineEdit::textChanged, this, &QEditBox::textChanged);
    // Connected before lengthChange, so listeners hear of a new unit while the number is still
    // uncapped; a cap then sends its own textChanged through m_number.
    connect(m_unit, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { emit textChanged(m_unit->itemText(index)); });
    connect(m_unit, qOverload<int>(&QComboBox::currentIndexChanged), this, &QEditBox::lengthChange);
}

QEditBox::~QEditBox() = default;

void QEditBox::setText(const QString& minutes)
{
    const int m = minutes.toInt();
    int number = m;
    int unit = Minute;
    // 1440 becomes 1 day and 1500 becomes 25 hours, while 90 stays 90 minutes.
    if (m >= 1440 && m % 1440 == 0) {
        number = m / 1440;
        unit = Day;
    } else if (m >= 60 && m % 60 == 0) {
        number = m / 60;
        unit = Hour;
    }
    m_number->setText(QString::number(number));
    if (m_unit->currentIndex() != unit)
        m_unit->setCurrentIndex(unit);
}

QString QEditBox::time() const
{
    const int unit = m_unit->currentIndex();
    if (unit != Day && unit != Hour)
        return m_number->text();
    // Wide enough for any number the field can hold.
    const qint64 number = m_number->text().toLongLong();
    return QString::number(number * kUnits[unit].minutes);
}

void QEditBox::textCheck()
{
    textCheck(m_number->text());
}

void QEditBox::textCheck(const QString& text)
{
    // Empty or non-numeric text parses as 0 and so becomes 1 as well.
    if (text.toLongLong() < 1)
        m_number->setText(QStringLiteral("1"));
}

void QEditBox::lengthChange(int i)
{
    if (i < Day || i > Minute)
        return;
    const UnitLimits& limits = kUnits[i];
    m_validator->setRange(1, limits.maximum);
    // True when the number is above the maximum: 400 hours switched to days gives 400 * 1440 =
    // 576000 against 366 * 1440 = 527040, so the field becomes 365.
    if (time().toLongLong() >= static_cast<qint64>(limits.maximum + 1) * limits.minutes)
        m_number->setText(QString::number(limits.maximum));
}
