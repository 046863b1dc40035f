/*
 * Pins the design's constants and motions to known values, so that a changed colour, font weight
 * or spring fails a test. The colour tests go from the hex conversion to the named tokens, then to
 * the aliases that must equal another token, and to the lists of stops. The motion tests read the
 * spring or curve each named motion returns, and then step a SpringAnimation by hand through its
 * whole duration. No test depends on what another leaves behind.
 */
#include "TestRegistry.h"

#include "ui/design/Vitrel.h"
#include "ui/design/VitrelMotion.h"

#include <QTest>

using namespace qv;

class VitrelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void labHex()
    {
        // The bytes are red, green and blue from the top: 0x8F = 143, 0xCB = 203, 0xD0 = 208.
        const QColor c = colorFromLabHex(0x8FCBD0);
        QCOMPARE(c.red(), 143);
        QCOMPARE(c.green(), 203);
        QCOMPARE(c.blue(), 208);
        QCOMPARE(c.alphaF(), 1.0f);
        QCOMPARE(colorFromLabHex(0xFF8FCBD0), c); // the top eight bits are ignored
        QCOMPARE(colorFromLabHex(0xEFC08D).redF(), float(239 / 255.0));
    }

    void tokens_data()
    {
        QTest::addColumn<QColor>("token");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<double>("opacity");
        QTest::newRow("background") << Vitrel::Palette::background << "#0b0b0d" << 1.0;
        QTest::newRow("surface") << Vitrel::Palette::surface << "#16161a" << 1.0;
        QTest::newRow("accent") << Vitrel::Palette::accent << "#efc08d" << 1.0;
        QTest::newRow("accent soft") << Vitrel::Palette::accentSoft << "#efc08d" << 0.13;
        QTest::newRow("stroke") << Vitrel::Palette::stroke << "#ffffff" << 0.075;
        QTest::newRow("stroke strong") << Vitrel::Palette::strokeStrong << "#ffffff" << 0.14;
        QTest::newRow("track inactive is paper") << Vitrel::Palette::trackInactive << "#f0f0ec" << 0.12;
        QTest::newRow("rule accent") << Vitrel::Palette::ruleAccent << "#67e8f9" << 0.34;
        QTest::newRow("obverse rule is ink") << Vitrel::Palette::Obverse::rule << "#101010" << 0.16;
        QTest::newRow("grid line") << VitrelChart::gridLine << "#8fcbd0" << 0.12;
        QTest::newRow("axis line") << VitrelChart::axisLine << "#8fcbd0" << 0.34;
        QTest::newRow("head ring") << VitrelChart::headRing << "#f3f6f7" << 1.0;
    }
    void tokens()
    {
        QFETCH(QColor, token);
        QFETCH(QString, hex);
        QFETCH(double, opacity);
        // QColor::name gives #rrggbb without the alpha, so the opacity needs its own check.
        QCOMPARE(token.name(), hex);
        // The tolerance allows for the 16-bit steps of QColor's alpha but not for 8-bit rounding:
        // 0.13 kept in 8 bits would be 33 / 255 = 0.1294, which is off by about 0.0006 and fails.
        QVERIFY(std::abs(token.alphaF() - opacity) < 1e-4);
    }

    void aliasesAndPairs()
    {
        // These compare one name with another and not with a hex value, so a shared colour may
        // change as long as both names follow. Danger and warning are also held to fixed values.
        QCOMPARE(Vitrel::Palette::danger, Vitrel::Token::danger);
        QCOMPARE(Vitrel::Palette::danger.name(), QStringLiteral("#ff5d8f"));
        QCOMPARE(Vitrel::Palette::warning.name(), QStringLiteral("#e3a24a"));
        QCOMPARE(Vitrel::Palette::you, Vitrel::Palette::accent);
        QCOMPARE(Vitrel::Palette::them, Vitrel::Palette::cool);
        QCOMPARE(Vitrel::Palette::inset, Vitrel::Token::ink400);
        QCOMPARE(Vitrel::Palette::Obverse::signal, Vitrel::Token::tan600);
        QCOMPARE(Vitrel::Palette::Stage::glow, Vitrel::Token::tan200);
    }

    void lists()
    {
        // The size is checked before an entry is read: a failed QCOMPARE leaves the test, so index
        // 3 is not reached in a shorter list.
        QCOMPARE(Vitrel::Palette::Mark::sphere.size(), size_t(4));
        QCOMPARE(Vitrel::Palette::Mark::sphere[3].name(), QStringLiteral("#d6dbe2"));
        QCOMPARE(Vitrel::Palette::Stage::lit.size(), size_t(3));
        QCOMPARE(Vitrel::Palette::Stage::lit[0], QColor(Qt::white));
        QCOMPARE(Vitrel::Palette::Stage::lit[2], Vitrel::Token::tan300);
        QCOMPARE(Vitrel::Tint::stops.size(), size_t(3));
        QCOMPARE(Vitrel::Tint::stops[1], Vitrel::Token::ink100);
    }

    void typeFaces()
    {
        const QFont label = Vitrel::Typography::label(11);
        QCOMPARE(label.weight(), QFont::Medium);
        QCOMPARE(Vitrel::Typography::display(30).weight(), QFont::Bold);
        QCOMPARE(Vitrel::Typography::title(18).weight(), QFont::DemiBold);
        QCOMPARE(Vitrel::Typography::mono(11).weight(), QFont::Normal);
        QCOMPARE(Vitrel::Typography::figure(30).weight(), QFont::Medium);
        // QFontInfo describes the font the system really matched, not the one asked for, so this
        // fails where the mono face falls back to a proportional one.
        QVERIFY(QFontInfo(Vitrel::Typography::mono(11)).fixedPitch());
        const QFont tracked = Vitrel::Typography::tracked(label, 0.44);
        QCOMPARE(tracked.letterSpacingType(), QFont::AbsoluteSpacing);
        // QFont keeps the spacing in 64ths, so 0.44 comes back as 28 / 64 = 0.4375, and an exact
        // comparison would fail.
        QVERIFY(std::abs(tracked.letterSpacing() - 0.44) < 0.01);
    }

    void motions()
    {
        using namespace Vitrel::Motion;
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(scene().spring, (Vitrel::Spring { 0.45, 0.98 }));
        QCOMPARE(control().spring, (Vitrel::Spring { 0.28, 0.79 }));
        QCOMPARE(selection().spring, (Vitrel::Spring { 0.22, 0.77 }));
        QCOMPARE(arrive().spring, (Vitrel::Spring { 0.55, 0.90 }));
        QCOMPARE(progress().spring, (Vitrel::Spring { 0.40, 1.0 }));
        // Passing false is the same as passing nothing; passing true turns the spring into a timed
        // curve.
        QCOMPARE(scene(false), scene());
        QCOMPARE(scene(true).kind, Animation::Kind::Curve);
        QCOMPARE(scene(true).durationMs(), 200);
        QCOMPARE(arrive(true).curve, QEasingCurve::InOutQuad);
    }

    void springAnimationEndsOnItsValue()
    {
        SpringAnimation animation;
        animation.setMotion(Vitrel::Motion::selection());
        animation.setStartValue(0.0);
        animation.setEndValue(10.0);
        QVERIFY(animation.duration() > 100);
        double peak = 0;
        // The animation is never started: setCurrentTime moves it in steps of 5 ms, so the test
        // needs no event loop and does not depend on real time.
        for (int t = 0; t <= animation.duration(); t += 5) {
            animation.setCurrentTime(t);
            peak = std::max(peak, animation.currentValue().toDouble());
        }
        // The loop stops short of the end when the duration is not a multiple of 5, so the last
        // moment is set explicitly. There the value must be exactly the end value, not merely
        // close to it.
        animation.setCurrentTime(animation.duration());
        QCOMPARE(animation.currentValue().toDouble(), 10.0);
        QVERIFY(peak > 10.0); // an underdamped spring passes its end once
    }
};

QV_TEST_CLASS(VitrelTest)
#include "VitrelTest.moc"
