// The week editor: seven day scales, Monday at the top, each with its day's
// name. It turns the scales' blocks into the week schedule text and a text
// back into blocks, and puts one period from two times on a day or on all
// days. It keeps no text of its own.
#pragma once

#include "YqManagementGlobal.h"

#include <QString>
#include <QWidget>

#include <array>

class CScale;
class QLabel;

class YQMANAGEMENT_EXPORT CScheduleSet : public QWidget
{
    Q_OBJECT

public:
    explicit CScheduleSet(QWidget* parent);
    ~CScheduleSet() override;

    QString getSchedule() const;
    void setSchedule(const QString& text);
    // which 0: every day; 1 to 7: Monday to Sunday; anything else: nothing.
    void setSchedule(const QString& start, const QString& end, int which);

    CScale* scale(int day) const { return m_scales.at(static_cast<size_t>(day)); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setDay(int day, const QString& start, const QString& end);

    std::array<CScale*, 7> m_scales{};
    std::array<QLabel*, 7> m_names{};
};
