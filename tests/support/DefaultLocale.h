#pragma once

// The application's default locale, as QLocale() reads it, set to the test's choice while this lives
// and restored afterwards: texts written "in the user's locale" are checked under a known one.

#include <QLocale>

namespace qv::test {

class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(previous_); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

    static QLocale usEnglish() { return QLocale(QLocale::English, QLocale::UnitedStates); }
    static QLocale german() { return QLocale(QLocale::German, QLocale::Germany); }

private:
    QLocale previous_;
};

} // namespace qv::test
