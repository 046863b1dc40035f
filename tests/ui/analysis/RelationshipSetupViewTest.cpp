/*
 * Drives a real RelationshipSetupView over a RelationshipContext and checks that the choices made
 * in the form reach the context. A test builds its own Rig, presses controls by their visible
 * text, then reads the context or looks the controls up again. Lookups are repeated after a press
 * because a new track or state changes which rows exist.
 */
#include "Snapshot.h"
#include "TestRegistry.h"

#include "ui/analysis/RelationshipFormControls.h"
#include "ui/analysis/RelationshipSetupView.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace qv;

// QTest::addColumn and QFETCH carry AnalysisIntent values as a metatype. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(qv::AnalysisIntent)

namespace {

// Matches the whole text exactly and takes the first hit, hidden controls included. The null
// result lets a test assert that a control does not exist.
template <typename T> T* withText(QWidget& view, const QString& text)
{
    for (T* control : view.findChildren<T*>())
        if (control->text() == text)
            return control;
    return nullptr;
}

// The context is declared before the host, so it is destroyed after the view that writes to it.
struct Rig
{
    RelationshipContext context;
    QWidget host;
    RelationshipSetupView* view;

    Rig()
    {
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, QColor(11, 11, 13));
        host.setPalette(palette);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(20, 20, 20, 20);
        // The layout makes the view a child of host, which then owns it; the view pointer only
        // refers to it.
        view = new RelationshipSetupView(context);
        layout->addWidget(view);
        layout->addStretch(1);
    }
    // A missing button fails the test but returns from press alone: the caller's next lines still
    // run.
    void press(const QString& text)
    {
        QAbstractButton* button = withText<QAbstractButton>(*view, text);
        QVERIFY2(button, qPrintable(text));
        button->click();
        // Delivers what the click posted, so the next lookup sees its effects without an event
        // loop.
        QCoreApplication::sendPostedEvents();
    }
    // Lays the form out at `width` with the height it asks for there, and saves a picture when
    // QV_SNAPSHOT_DIR is set.
    void snap(int width, const QString& name)
    {
        // The host is never shown, so the layout is brought up to date here before it is asked for
        // a height.
        host.layout()->activate();
        host.resize(width, host.heightForWidth(width));
        test::snapshot(host, name);
    }
};

} // namespace

class RelationshipSetupViewTest : public QObject
{
    Q_OBJECT

private slots:
    void freshContext()
    {
        Rig rig;
        rig.snap(560, QStringLiteral("form-fresh"));
        QVERIFY(withText<TrackPlate>(*rig.view, "Romantic")->isSelected());
        QVERIFY(withText<FormChip>(*rig.view, "We are still together")->isSelected());
        QVERIFY(withText<FormChip>(*rig.view, "We broke up"));
        QVERIFY(withText<IntentRow>(*rig.view, "Keep it healthy")->isSelected());
        QVERIFY(!withText<FormChip>(*rig.view, "Mom"));
        QCOMPARE(rig.view->summaryText(), QStringLiteral("Romantic \u00B7 Still together \u00B7 Keep it healthy"));
    }

    void theTrackPlatesShareOneHeight()
    {
        Rig rig;
        rig.snap(560, QStringLiteral("form-track-plates"));
        const TrackPlate* romantic = withText<TrackPlate>(*rig.view, "Romantic");
        const TrackPlate* friendship = withText<TrackPlate>(*rig.view, "Friendship");
        const TrackPlate* family = withText<TrackPlate>(*rig.view, "Family");
        QVERIFY(romantic && friendship && family);
        // The family summary takes a second line at this width; the other plates grow to match it.
        QVERIFY(family->heightForWidth(family->width()) > romantic->heightForWidth(romantic->width()));
        // Family stands at the height it asks for itself, so the equal heights below mean the
        // other two were stretched. The equal y shows they share a row.
        QCOMPARE(family->height(), family->heightForWidth(family->width()));
        QCOMPARE(romantic->height(), family->height());
        QCOMPARE(friendship->height(), family->height());
        QCOMPARE(romantic->y(), family->y());
    }

    void friendshipReconcilesToOneRow()
    {
        Rig rig;
        rig.press(QStringLiteral("Friendship"));
        QCOMPARE(rig.context.state, RelationshipState::close);
        QCOMPARE(rig.context.intent, AnalysisIntent::understandDynamic);
        // findChildren also counts hidden widgets, so the rows of the romantic track must be gone,
        // not merely hidden.
        const QList<IntentRow*> rows = rig.view->findChildren<IntentRow*>();
        QCOMPARE(rows.size(), 1);
        QVERIFY(!rows[0]->isEnabled());
        rig.snap(560, QStringLiteral("form-friendship"));
    }

    void familyShowsRolesAndKeepsThem()
    {
        Rig rig;
        rig.press(QStringLiteral("Family"));
        QVERIFY(withText<FormChip>(*rig.view, "Mom")->isSelected());
        rig.press(QStringLiteral("Uncle"));
        rig.press(QStringLiteral("There was a family rupture"));
        rig.snap(420, QStringLiteral("form-family-narrow"));
        QCOMPARE(rig.context.familyRole, FamilyRole::uncle);
        QCOMPARE(rig.context.intent, AnalysisIntent::repairConnection);
        // Leaving the family track removes its chips but keeps the chosen role in the context,
        // while state and intent move to values of the romantic track.
        rig.press(QStringLiteral("Romantic"));
        QVERIFY(!withText<FormChip>(*rig.view, "Uncle"));
        QCOMPARE(rig.context.familyRole, FamilyRole::uncle);
        QCOMPARE(rig.context.state, RelationshipState::stillTogether);
        QCOMPARE(rig.context.intent, AnalysisIntent::strengthenNow);
    }

    void stateChangesKeepAnAllowedIntent_data()
    {
        QTest::addColumn<QString>("intentRow");
        QTest::addColumn<AnalysisIntent>("after");
        QTest::newRow("the truth is allowed in both") << "Tell me the truth" << AnalysisIntent::closureTruth;
        QTest::newRow("keeping it healthy moves to the default")
            << "Keep it healthy" << AnalysisIntent::repairForReconnect;
    }

    void stateChangesKeepAnAllowedIntent()
    {
        QFETCH(QString, intentRow);
        QFETCH(AnalysisIntent, after);
        Rig rig;
        // The intent is pressed first, so the break-up is the step that has to keep or replace it.
        rig.press(intentRow);
        rig.press(QStringLiteral("We broke up"));
        QCOMPARE(rig.context.state, RelationshipState::brokeUp);
        QCOMPARE(rig.context.intent, after);
    }

    void goalIsKeptToTheLimit()
    {
        Rig rig;
        rig.view->goalField()->setPlainText(QString(2000, QLatin1Char('a')));
        QCOMPARE(rig.context.insightsGoal.size(), 2000);
        // 2500 characters are cut to the first 2000 in both the field and the context. The new
        // letter proves that the second text replaced the first.
        rig.view->goalField()->setPlainText(QString(2500, QLatin1Char('b')));
        QCOMPARE(rig.context.insightsGoal, QString(2000, QLatin1Char('b')));
        QCOMPARE(rig.view->goalField()->toPlainText().size(), 2000);
    }
};

QV_TEST_CLASS(RelationshipSetupViewTest)
#include "RelationshipSetupViewTest.moc"
