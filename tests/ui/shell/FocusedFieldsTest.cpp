/*
 * Builds each screen that holds a text field in a window of its own, then checks how little a
 * caret blink repaints and how the field's edge shows keyboard focus. A Field value from a data
 * row selects the screen; the Screen constructor builds the view with the models it needs and
 * leaves a window and a field pointer, which are all the tests work on. The appearance and the
 * report views are set up once for the class, and the static hooks are put back when it ends.
 */
#include "StandInService.h"
#include "TestRegistry.h"

#include "../dossier/DossierFixtures.h"
#include "AppAppearance.h"
#include "FocusedField.h"
#include "ScratchSettings.h"

#include "core/api/QuorvelAPI.h"
#include "core/api/SessionStore.h"
#include "core/jobs/RelationshipContext.h"
#include "core/library/ConversationListModel.h"
#include "ui/analysis/RelationshipSetupView.h"
#include "ui/design/FieldChrome.h"
#include "ui/design/PlainWidgets.h"
#include "ui/design/Vitrel.h"
#include "ui/dossier/AnalyzerPanel.h"
#include "ui/dossier/DossierSeams.h"
#include "ui/dossier/DossierView.h"
#include "ui/library/ConversationList.h"
#include "ui/reading/ReportChatPanel.h"
#include "ui/report/ReportViews.h"
#include "ui/shell/SignInView.h"
#include "ui/stage/StageViews.h"

#include <QBoxLayout>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Selects the screen to build. A new value needs a case in Screen, which otherwise leaves the
// field null, and a row in both data tables.
enum class Field { signInEmail, signInPassword, messagesSearch, chatComposer, analyzerFilter, readGoal };

} // namespace

// Lets QTest keep a Field in a data column and fetch it back. The macro specialises a Qt template
// and must stand at global scope, so the unnamed namespace is closed and reopened around it.
Q_DECLARE_METATYPE(Field)

namespace {

// One screen with a text field, built as the application builds it, in a window of its own.
struct Screen
{
    // Member order matters from here on. The API takes its base URL from the service, so the
    // service comes first; the session, models and context stand before the window, so on
    // destruction the widgets go before the objects they were built on.
    StandInService service;
    QuorvelAPI api {service.baseUrl()};
    std::unique_ptr<SessionStore> session;
    std::unique_ptr<ConversationListModel> conversations;
    std::unique_ptr<ConversationFilterModel> rows;
    std::unique_ptr<RevealModel> report;
    RelationshipContext context;
    std::unique_ptr<QWidget> window;
    // Belongs to the window's widget tree, not to this struct. It stays null if the expected view
    // is not found, and both tests check for that first.
    QWidget* field = nullptr;

    explicit Screen(Field which)
    {
        // Replies are registered before any view is built, so they are ready for a request made
        // during construction.
        service.on("GET", QStringLiteral("/csrf-token"), StandInReply::json(200, R"({"csrfToken":"t"})"));
        service.on("POST", QStringLiteral("/analytics/cinematic"), StandInReply::json(204, {}));
        switch (which) {
        case Field::signInEmail:
        case Field::signInPassword: {
            session = std::make_unique<SessionStore>(AuthAPI(api));
            auto* view = new SignInView(*session, SignInView::Mode::signIn, {}, {}, [](const QUrl&) { return true; });
            window.reset(view);
            // Both branches of the conditional need a common type, hence the cast to QWidget.
            field = which == Field::signInEmail ? static_cast<QWidget*>(view->emailField()) : view->passwordField();
            window->resize(1100, 720);
            break;
        }
        case Field::messagesSearch: {
            // The models stay empty; the search field is there without a single conversation.
            conversations = std::make_unique<ConversationListModel>();
            rows = std::make_unique<ConversationFilterModel>(*conversations);
            auto* list = new ConversationList(*rows);
            window.reset(list);
            field = list->searchField();
            window->resize(340, 600);
            break;
        }
        case Field::chatComposer:
        case Field::analyzerFilter: {
            // The chat gets a report made from sparse results, the analyzer filter the API's
            // sample report; either way the model is owned here and outlives the dossier.
            report.reset(which == Field::chatComposer
                    ? presentedModel(jobWithResults(sparseResults()), QStringLiteral("job-1"))
                    : presentedModel(ReportAPI::sample(), ReportAPI::sampleJobId));
            DossierView::Options options;
            options.api = &api;
            auto* dossier = new DossierView(*report, 1100, options);
            window.reset(dossier);
            window->resize(1100, 760);
            // The section has to be selected before panel() is read, because the casts below
            // recognise the field's owner by the type of the current panel.
            dossier->select(which == Field::chatComposer ? DossierView::Section::chat : DossierView::Section::metrics);
            if (auto* chat = qobject_cast<ReportChatPanel*>(dossier->panel()))
                field = chat->field();
            else if (auto* analyzers = qobject_cast<AnalyzerPanel*>(dossier->panel()))
                field = analyzers->searchField();
            break;
        }
        case Field::readGoal: {
            // This view is placed in a plain window with a painted background, and the stretch
            // below it takes up the spare height, so the view is not pulled out to the full 640.
            window = std::make_unique<QWidget>();
            VitrelUI::fillBackground(window.get(), Vitrel::Palette::background);
            auto* column = new QVBoxLayout(window.get());
            auto* setup = new RelationshipSetupView(context);
            column->addWidget(setup);
            column->addStretch(1);
            field = setup->goalField();
            window->resize(560, 640);
            break;
        }
        }
    }
};

} // namespace

// A focused field at rest wakes the application only for its caret's blink, and each blink repaints
// the caret in the field: no card, panel or page beneath it, and not the rest of the field.
class FocusedFieldsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScratchSettings> settings;
    std::unique_ptr<AppAppearance> appearance;

private Q_SLOTS:
    void initTestCase()
    {
        // The appearance is created after the settings and released before them in
        // cleanupTestCase, so it exists only while they do.
        settings = std::make_unique<ScratchSettings>();
        appearance = std::make_unique<AppAppearance>();
        ReportViews::install();
    }

    void cleanupTestCase()
    {
        // These hooks are static and would outlast this class, so they are reset for whatever runs
        // later in the same process.
        StageViews::setSceneChart({});
        StageViews::setRibbonChart({});
        StageViews::setExhibit({});
        DossierSeams::shared() = DossierSeams::placeholders();
        appearance.reset();
        settings.reset();
    }

    void aBlinkRepaintsTheCaretAlone_data()
    {
        QTest::addColumn<Field>("which");
        QTest::newRow("sign-in e-mail") << Field::signInEmail;
        QTest::newRow("sign-in password") << Field::signInPassword;
        QTest::newRow("Messages search") << Field::messagesSearch;
        QTest::newRow("report chat") << Field::chatComposer;
        QTest::newRow("analyzer filter") << Field::analyzerFilter;
        QTest::newRow("what you want to understand") << Field::readGoal;
    }

    void aBlinkRepaintsTheCaretAlone()
    {
        QFETCH(Field, which);
        Screen screen(which);
        QVERIFY(screen.field);
        screen.window->show();
        // Painting is what gets measured, so the window must be exposed first; it need not be
        // active for that.
        QVERIFY(QTest::qWaitForWindowExposed(screen.window.get(), qv::test::stateTimeoutMs));
        // Checked as it was built: a style's polish on the way to the screen must leave it opaque.
        const QStringList faults = caretRepaintFaults(*screen.field);
        // The faults are joined into one message, so a failure lists all of them and not just the
        // first.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        // The field on its own backdrop looks exactly as it did over its card.
        QCOMPARE(pixelsChangedByBackdrop(*screen.field), 0);
    }

    // A field with the keyboard shows it by its edge: the field chrome's focused colour, given up
    // again when the keyboard leaves.
    void aFocusedFieldShowsItsEdge_data()
    {
        QTest::addColumn<Field>("which");
        QTest::newRow("sign-in e-mail") << Field::signInEmail;
        QTest::newRow("sign-in password") << Field::signInPassword;
        QTest::newRow("Messages search") << Field::messagesSearch;
        QTest::newRow("what you want to understand") << Field::readGoal;
        QTest::newRow("report chat") << Field::chatComposer;
        QTest::newRow("analyzer filter") << Field::analyzerFilter;
    }

    void aFocusedFieldShowsItsEdge()
    {
        QFETCH(Field, which);
        Screen screen(which);
        QVERIFY(screen.field);
        QWidget* window = screen.window.get();
        window->show();
        // A widget gains keyboard focus only in the active window, so being exposed is not enough
        // for this test.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window, qv::test::stateTimeoutMs));
        // The chrome may be the field's parent or its grandparent, so both levels are tried; with
        // neither, the field is taken to draw its own edge.
        auto* chrome = qobject_cast<VitrelUI::FieldChrome*>(screen.field->parentWidget());
        if (!chrome && screen.field->parentWidget())
            chrome = qobject_cast<VitrelUI::FieldChrome*>(screen.field->parentWidget()->parentWidget());
        QWidget* edged = chrome ? static_cast<QWidget*>(chrome) : screen.field;
        // A field set in a card of its own (the chat's composer, the analyzer filter's box) is edged by it.
        if (which == Field::chatComposer || which == Field::analyzerFilter)
            edged = screen.field->parentWidget();
        // Showing a window can hand focus to a field by itself. Without this, the idle picture
        // could already show the focused edge and there would be no change to measure.
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        const QImage idle = edged->grab().toImage();
        screen.field->setFocus(Qt::OtherFocusReason);
        QVERIFY(QTest::qWaitFor([&] { return screen.field->hasFocus(); }, qv::test::stateTimeoutMs));
        // The chrome's own state is checked where there is one; the pixel check below covers every
        // field.
        if (chrome) {
            QVERIFY(chrome->isFocused());
            QCOMPARE(chrome->borderColor(), VitrelUI::FieldChrome::focusedBorder());
        }
        // The left edge, half-way down, is in the focused colour now.
        const QImage focused = edged->grab().toImage();
        // Half-way down keeps the sample clear of the corners. The height is the image's own, in
        // device pixels: a 40-pixel field grabbed at double scale is 80 high and is sampled at y
        // 40.
        const QPoint edge(0, focused.height() / 2);
        const QColor before = idle.pixelColor(edge);
        const QColor after = focused.pixelColor(edge);
        // Sums the differences of the three channels: (10, 20, 30) against (13, 18, 30) gives 3 +
        // 2 + 0 = 5.
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        const QColor cool = Vitrel::Palette::cool;
        // Asks for a colour nearer to the focused one, not equal to it, since a blended edge pixel
        // may not match exactly. The comparison is strict, so an unchanged edge fails.
        QVERIFY2(distance(after, cool) < distance(before, cool),
            qPrintable(before.name() + QStringLiteral(" -> ") + after.name()));
        screen.field->clearFocus();
        // Grabs afresh on each try until the whole image equals the idle one, so a trace of focus
        // left anywhere in the edged widget fails, not only one at the sampled pixel.
        QTRY_COMPARE(edged->grab().toImage(), idle);
    }
};

QV_TEST_CLASS(FocusedFieldsTest)
#include "FocusedFieldsTest.moc"
