#pragma once

// The window of dates a finding covers, on one line: the start, a rule with an accent tick at its
// leading end, and the end. Both texts arrive formatted; the rule is drawn even when one is empty.
// Read by assistive technologies as the one sentence "Analysis dates: <start> to <end>".

#include <QWidget>

namespace qv::VitrelUI {

class Mono;

class DateRangeRule : public QWidget
{
    Q_OBJECT

public:
    explicit DateRangeRule(const QString& start = {}, const QString& end = {}, QWidget* parent = nullptr);

    QString start() const;
    QString end() const;
    void setRange(const QString& start, const QString& end);

    static constexpr int spacing = 12;
    static constexpr int tickLength = 18;

private:
    Mono* m_start;
    Mono* m_end;
};

} // namespace qv::VitrelUI
