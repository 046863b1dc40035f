// The dossier's samples: each tab of the eight-tab reader for the built-in sample report and for a
// read with most sections missing, the analyzer detail sheet and a JSON detail; and the dossier as the
// report window shows it, from the smallest window to a large screen.

#include "Gallery.h"
#include "GalleryWorkers.h"

#include "../../tests/ui/dossier/DossierFixtures.h"
#include "ui/dossier/AnalyzerDetailSheet.h"
#include "ui/dossier/DossierView.h"
#include "ui/dossier/JSONDetail.h"
#include "ui/reveal/RevealView.h"

#include <QStackedLayout>

namespace qv::gallery {

namespace {

using Section = DossierView::Section;

// The report is loaded on the first call and kept, so the many samples that use it do not load it
// again. Callers get a copy.
JobReport sampleJob()
{
    static const JobReport job = ReportAPI::sample();
    return job;
}

QWidget* dossier(const JobReport& job, const QString& jobId, int width, Section section,
    std::optional<EvidenceFocus> focus = std::nullopt)
{
    // The model is presented inside withPoolHeld, before the view exists, so the view is built
    // over a model that already has its report.
    RevealModel* model = withPoolHeld([&] { return test::presentedModel(job, jobId); });
    DossierView::Options options;
    options.scrollable = false;
    options.initialSection = section;
    options.focus = std::move(focus);
    auto* view = new DossierView(*model, width, options);
    // The view holds the model by reference, so the model becomes its child: it lives as long as
    // the view and goes with it.
    model->setParent(view);
    return view;
}

// The dossier as the report window shows it over the sample report, in a window of `size`.
QWidget* dossierInWindow(QSize size, Section section)
{
    auto* box = new QWidget;
    box->setFixedSize(size);
    // Here the box is the model's parent from the start, so it needs no later hand-over as in
    // dossier().
    RevealModel* model = withPoolHeld([&] { return test::presentedModel(sampleJob(), ReportAPI::sampleJobId, box); });
    RevealServices services;
    // An empty makePlayer leaves the intro without a player, and the track function does nothing,
    // so drawing a sample records no analytics.
    services.intro.makePlayer = {};
    services.track = [](AppAnalytics::Cinematic, std::optional<int>, const QString&) {};
    auto* layout = new QStackedLayout(box);
    auto* view = new RevealView(*model, size.width(), services);
    layout->addWidget(view);
    // The reader has to be opened before its dossier is asked for. The pointer is checked because
    // dossier() can be null, in which case no section is selected.
    view->openReader();
    if (DossierView* dossier = view->dossier())
        dossier->select(section);
    return box;
}

std::vector<Sample> dossierSamples()
{
    std::vector<Sample> out;
    // Four sizes by three sections give twelve samples.
    for (const QSize size : {QSize(720, 560), QSize(960, 620), QSize(1100, 720), QSize(1600, 1000)}) {
        for (const Section section : {Section::overview, Section::insights, Section::metrics}) {
            // The name is made from the size and the section's raw value, with spaces turned to
            // hyphens and letters to lower case, as in "dossier-window-720x560-" followed by the
            // section.
            out.push_back({QStringLiteral("dossier-window-%1x%2-%3")
                               .arg(size.width())
                               .arg(size.height())
                               .arg(DossierSections::rawValue(section).replace(' ', '-').toLower()),
                [=] { return dossierInWindow(size, section); }, size.width()});
        }
    }
    // Adds a pair of samples for one section: the full report and the sparse one. It reaches `out`
    // by reference, which is fine because it is used just within this function; the make functions
    // inside run later, so they copy the section and width.
    const auto both = [&](const QString& name, Section section, int width) {
        out.push_back({QStringLiteral("dossier-") + name + QStringLiteral("-sample"),
            [=] { return dossier(sampleJob(), ReportAPI::sampleJobId, width, section); }, width});
        out.push_back({QStringLiteral("dossier-") + name + QStringLiteral("-sparse"),
            [=] {
                return dossier(test::jobWithResults(test::sparseResults()), QStringLiteral("job-7"), width, section);
            },
            width});
    };
    both(QStringLiteral("overview"), Section::overview, 1100);
    both(QStringLiteral("insights"), Section::insights, 900);
    both(QStringLiteral("metrics"), Section::metrics, 1300);
    both(QStringLiteral("charts"), Section::charts, 1100);
    both(QStringLiteral("evidence"), Section::evidence, 900);
    both(QStringLiteral("memory"), Section::memory, 900);
    out.push_back({QStringLiteral("dossier-evidence-focus"),
        [] {
            // Held in a variable because both the refs and the dossier come from it. mid(0, 2)
            // yields fewer than two excerpts when the report has fewer, and an excerpt without a
            // ref adds an empty string.
            const JobReport job = sampleJob();
            QStringList refs;
            for (const EvidenceItem& item : job.dossier.excerpts.mid(0, 2))
                refs.append(item.ref.value_or(QString()));
            // The section passed is still the overview; what points at the evidence is the focus,
            // with its refs and its title.
            return dossier(job, ReportAPI::sampleJobId, 900, Section::overview,
                EvidenceFocus {refs, QStringLiteral("Repair attempts")});
        },
        900});
    // The focus asks for a ref called "nothing" in the sparse report, to show what the reader gets
    // when the asked-for evidence is not there.
    out.push_back({QStringLiteral("dossier-evidence-focus-unmatched"),
        [] {
            return dossier(test::jobWithResults(test::sparseResults()), QStringLiteral("job-7"), 900, Section::overview,
                EvidenceFocus {{QStringLiteral("nothing")}, QStringLiteral("Warmth")});
        },
        900});
    // The results object is empty altogether, one step beyond the sparse report, which still has
    // some sections.
    out.push_back({QStringLiteral("dossier-empty-insights"),
        [] { return dossier(test::jobWithResults(QJsonObject {}), QStringLiteral("job-8"), 900, Section::insights); },
        900});
    out.push_back({QStringLiteral("dossier-analyzer-sheet"),
        [] {
            const QList<AnalyzerResult> analyzers = sampleJob().dossier.analyzers;
            // value(0) gives a default-constructed result when the list is empty, so the sheet
            // still opens where indexing would fail.
            auto* sheet = new AnalyzerDetailSheet(analyzers.value(0));
            sheet->setFixedHeight(700);
            return sheet;
        },
        640});
    out.push_back({QStringLiteral("dossier-analyzer-sheet-failed"),
        [] {
            // One analyzer, tone_drift, that reports failure yet still carries a score and a
            // window, so the sheet has an error and leftover values to show together. The same
            // warning appears twice to show how repeats are handled.
            const JobReport job = test::jobWithResults(QJsonObject {{"metrics",
                QJsonObject {{"tone_drift",
                    QJsonObject {{"success", false}, {"error", "The analyzer ran out of time."},
                        {"warnings", QJsonArray {"thin data", "thin data"}}, {"score", 0.4},
                        {"window", "last 30 days"}}}}}});
            auto* sheet = new AnalyzerDetailSheet(job.dossier.analyzers.value(0));
            sheet->setFixedHeight(520);
            return sheet;
        },
        640});
    out.push_back({QStringLiteral("dossier-json-detail"),
        [] {
            // The value covers the awkward cases: keys that differ only in case, nulls in an
            // object and in a list, a fraction, a number long enough for grouping, and objects
            // inside a list three levels down.
            return new JSONDetail(QStringLiteral("Everything it measured"),
                JSONValue::parse(R"({"b":1,"B":"Two","a":null,"reply_rate":0.125,"total":12345,"ok":true,
                    "list":["one",null,"three"],"nested":{"inner":{"deep":[{"x":1},{"y":"z"}]}}})"),
                true);
        },
        560});
    return out;
}

// Registers the function alone. The sample report is not loaded until one of the make functions
// runs.
const GalleryPages pages(&dossierSamples);

} // namespace

} // namespace qv::gallery
