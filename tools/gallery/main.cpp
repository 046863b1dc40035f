// Renders every component of the design system and every chart mark, with realistic texts and numbers,
// at 1x and 2x device pixel ratio, to PNG files in the folder given on the command line; a second
// argument keeps only the samples whose name contains it:
//   QT_QPA_PLATFORM=offscreen gallery /tmp/gallery [name-part]

#include "GalleryCharts.h"

#include "ui/design/BandChip.h"
#include "ui/design/BrandMark.h"
#include "ui/design/Chip.h"
#include "ui/design/ChromeFrame.h"
#include "ui/design/ConfidenceBar.h"
#include "ui/design/DarkAppearance.h"
#include "ui/design/EmptyNote.h"
#include "ui/design/EvidenceQuote.h"
#include "ui/design/Eyebrow.h"
#include "ui/design/FieldChrome.h"
#include "ui/design/Figure.h"
#include "ui/design/Hairline.h"
#include "ui/design/LazyGrid.h"
#include "ui/design/Ledger.h"
#include "ui/design/LegalLinks.h"
#include "ui/design/MetricPlate.h"
#include "ui/design/Mono.h"
#include "ui/design/Plate.h"
#include "ui/design/PlateGrid.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/RowButton.h"
#include "ui/design/RowProgress.h"
#include "ui/design/SecondaryButton.h"
#include "ui/design/Section.h"
#include "ui/design/SignalLegend.h"
#include "ui/design/SplitBar.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/TabChip.h"
#include "ui/design/TickedLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/report/ReportViews.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTextStream>

using namespace qv;
using namespace qv::VitrelUI;

namespace {

// Lines the items up left to right in a new box without a parent. The layout makes the items
// children of the box, so whoever takes the box owns the whole tree, and an item must not be used
// in two rows.
QWidget* row(std::initializer_list<QWidget*> items, int spacing = 12)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    // A fresh layout brings margins from the style. Zero keeps a nested row flush with the other
    // items of its column.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* item : items)
        layout->addWidget(item);
    // The stretch takes the width left over, so the items stay together at the left instead of
    // being spread over the sample's width.
    layout->addStretch(1);
    return box;
}

// Stacks the items top to bottom and owns them as `row` does. It has no stretch at the end:
// `render` gives the frame just the height its layout asks for, so there is normally no spare
// height to take up.
QWidget* column(std::initializer_list<QWidget*> items, int spacing = 14)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* item : items)
        layout->addWidget(item);
    return box;
}

// Fills a plate's content from positional arguments. An optional left out, or passed as `{}` to
// get at a later one, stays without a value, which is not the same as an empty string. The reply
// time in the plate grid passes `{}` for the unit so that "18%" lands in the delta.
MetricPlate* metric(const QString& name, const QString& value, std::optional<QString> unit = {},
    std::optional<QString> delta = {}, MetricPlate::Direction direction = MetricPlate::Direction::Flat,
    std::optional<QString> index = {}, std::optional<QString> confidence = {}, std::optional<QString> note = {})
{
    MetricPlate::Content c;
    c.name = name;
    c.value = value;
    c.unit = unit;
    c.delta = delta;
    c.direction = direction;
    c.index = index;
    c.confidence = confidence;
    c.note = note;
    return new MetricPlate(c);
}

// Lists the samples as a name, a function that builds the widget, and the width of the content.
// Nothing is built here: `render` calls the function once for each pixel ratio and destroys the
// result, so a function has to make new widgets on every call and keep none of them.
std::vector<gallery::Sample> componentSamples()
{
    using D = MetricPlate::Direction;
    std::vector<gallery::Sample> s;
    // The name becomes part of the file name, so it has to be unique, or a later sample overwrites
    // the earlier picture. The closing number is the width without margins: 420 here gives a
    // picture 460 pixels wide at 1x and 920 at 2x.
    s.push_back({QStringLiteral("eyebrow-mono-chip"),
        [] {
            return column({new Eyebrow(QStringLiteral("CONVERSATION WITH MAYA")),
                new Mono(QStringLiteral("Mar 4, 2025 \u00B7 1,284 messages \u00B7 job 7f3a2c")),
                row({new Chip(QStringLiteral("Phase 2 \u00B7 Drift")),
                    new Chip(QStringLiteral("Repair"), Vitrel::Palette::positive),
                    new Chip(QStringLiteral("Conflict"), Vitrel::Palette::caution, Vitrel::Palette::accentSoft)})});
        },
        420});
    s.push_back({QStringLiteral("primary-buttons"),
        [] {
            // This one is made ahead of the list only for readability; like the others it belongs
            // to the column once it is added. The last button pairs a long title with an empty
            // icon name, to be fitted into 360 pixels.
            auto* disabled = new PrimaryButton(
                QStringLiteral("Analyze conversation"), QStringLiteral("arrow.right"), false, false);
            return column({new PrimaryButton(QStringLiteral("Sign in")),
                new PrimaryButton(QStringLiteral("Confirm who is who"), QStringLiteral("checkmark")),
                new PrimaryButton(QStringLiteral("Analyzing\u2026"), QStringLiteral("arrow.right"), true), disabled,
                new PrimaryButton(QStringLiteral("Open the full report of this long conversation now"), QString())});
        },
        360});
    s.push_back({QStringLiteral("secondary-button-hairline"),
        [] {
            return column({new SecondaryButton(QStringLiteral("Choose another file")), new Hairline,
                new SecondaryButton(QStringLiteral("Read Mail instead"))});
        },
        360});
    s.push_back({QStringLiteral("brand-marks"),
        [] {
            return row({new BrandMark(10), new BrandMark(22), new BrandMark(40), new BrandMark(96)}, 20);
        },
        260});
    s.push_back({QStringLiteral("legal-links"),
        [] {
            return column({new LegalLinks(false, {}), new LegalLinks(true, {})});
        },
        300});
    s.push_back({QStringLiteral("labels-figure"),
        [] {
            auto* fixedLabel = new SystemLabel(
                QStringLiteral("RESPONSE LATENCY ACROSS ALL WINDOWS"), Vitrel::Palette::textTertiary, 11, true);
            auto* shrunk = new SystemLabel(QStringLiteral("RESPONSE LATENCY ACROSS ALL WINDOWS"));
            // The fixed width holds the label to 190 pixels although the column has 380 to give.
            // Its text is that of `fixedLabel`, which differs in its last argument, so the picture
            // shows both ways of treating the same words.
            shrunk->setFixedWidth(190);
            auto* longFigure = new Figure(QStringLiteral("12,480,311 messages"), 27);
            // Held narrower than the column for the same reason: the figure has to cope with a
            // number too long for a comfortable fit.
            longFigure->setFixedWidth(200);
            return column({new SystemLabel(QStringLiteral("AVERAGE REPLY TIME")),
                              new SystemLabel(QStringLiteral("Reply time"), Vitrel::Palette::accent, 10), fixedLabel,
                              shrunk, new Figure(QStringLiteral("4h 12m")),
                              new Figure(QStringLiteral("0.62"), 27, Vitrel::Palette::accent), longFigure,
                              new TickedLabel(QStringLiteral("RECIPROCITY")),
                              new TickedLabel(QStringLiteral("Conflict loops"), Vitrel::Palette::caution)},
                10);
        },
        380});
    s.push_back({QStringLiteral("card-and-plate-frames"),
        [] {
            // Wraps a text in a box with margins of 18 pixels, so the space between the words and
            // the frame's edge comes from the content and not from the frame under test. Each call
            // returns a new box, which a frame then takes.
            const auto text = [](const QString& t) {
                auto* w = new WrappedText(t, Vitrel::Typography::body(14), Vitrel::Palette::textSecondary);
                auto* box = new QWidget;
                auto* l = new QVBoxLayout(box);
                l->setContentsMargins(18, 18, 18, 18);
                l->addWidget(w);
                return box;
            };
            return column({new CardFrame(text(QStringLiteral("A card: surface, 22-point corners, a hairline "
                                                             "border inside the edge."))),
                new PlateFrame(text(QStringLiteral("A plate: 16-point corners with registration "
                                                   "ticks at two corners."))),
                new CardFrame(text(QStringLiteral("A raised card with a cool border.")), Vitrel::Palette::surfaceHigh,
                    Vitrel::Radius::control, withOpacity(Vitrel::Palette::cool, 0.28))});
        },
        420});
    s.push_back({QStringLiteral("section-plates"),
        [] {
            auto* body = new WrappedText(QStringLiteral("You wrote first on 61% of days, and the gap after "
                                                        "a disagreement closed within a day in most weeks."),
                Vitrel::Typography::body(Vitrel::Typography::prose), Vitrel::Palette::readingCopy, 4);
            auto* ticked = new WrappedText(QStringLiteral("A ticked plate, marked at two corners."),
                Vitrel::Typography::body(14), Vitrel::Palette::textSecondary);
            auto* edged = new WrappedText(QStringLiteral("An edged plate with a cool stripe."),
                Vitrel::Typography::body(14), Vitrel::Palette::textSecondary);
            return column({new Section(QStringLiteral("WHO STARTS THE DAY"),
                               QStringLiteral("Measured over 412 days with at least one message from "
                                              "either of you."),
                               new Plate(body)),
                              new Plate(ticked, Vitrel::Palette::surface, true),
                              new Plate(edged, Vitrel::Palette::surface, false, Vitrel::Palette::cool)},
                16);
        },
        520});
    // One sample for each width, with the width in the name so that the three pictures do not
    // overwrite each other. The function does not capture the width: the grid learns it only from
    // the size `render` gives the frame, so any difference between the pictures comes from the
    // grid's own layout.
    for (const int width : {500, 483, 760}) {
        s.push_back({QStringLiteral("plate-grid-%1").arg(width),
            [] {
                auto* grid = new PlateGrid;
                grid->addItem(metric(QStringLiteral("MESSAGES"), QStringLiteral("12,480")));
                grid->addItem(
                    metric(QStringLiteral("Reply time"), QStringLiteral("4h 12m"), {}, QStringLiteral("18%"), D::Down));
                grid->addItem(metric(QStringLiteral("WARMTH"), QStringLiteral("0.71"), QStringLiteral("INDEX"),
                    QStringLiteral("0.04"), D::Up, QStringLiteral("03")));
                return grid;
            },
            width});
    }
    // Ordinary values stand beside ones at or past the edge: fractions of -0.3 and 1.4 lie outside
    // 0 to 1, and the pair 0 and 0 has no sum to take a share of. Keep these when changing the
    // list, as they show what the bars do with such input.
    s.push_back({QStringLiteral("measured-bars"),
        [] {
            return column(
                {new ConfidenceBar(0.62, QStringLiteral("CONFIDENCE"), Vitrel::Palette::accent, QStringLiteral("62%")),
                    new ConfidenceBar(-0.3),
                    new ConfidenceBar(1.4, std::nullopt, Vitrel::Palette::cool, QStringLiteral("High")),
                    new SplitBar(3, 1), new SplitBar(1284.5, 3120.25, QStringLiteral("Maya"), QStringLiteral("Sam")),
                    new SplitBar(0, 0), new SignalLegend,
                    new SignalLegend(QStringLiteral("YOU"), QStringLiteral("Maya"))},
                16);
        },
        401});
    // The four plates go from name and value alone to every field filled. The second gives a delta
    // but no direction, so it is drawn with the default, `Flat`.
    s.push_back({QStringLiteral("metric-plates"),
        [] {
            return column(
                {metric(QStringLiteral("MESSAGES SENT"), QStringLiteral("6,912")),
                    metric(QStringLiteral("Reply time"), QStringLiteral("4h 12m"), {}, QStringLiteral("38m")),
                    metric(QStringLiteral("WARMTH INDEX"), QStringLiteral("0.71"), QStringLiteral("SCORE"),
                        QStringLiteral("+0.04"), D::Up, QStringLiteral("07"),
                        QStringLiteral("GROUNDED IN 214 MESSAGES"),
                        QStringLiteral("Warmth rose after March, mostly in the evenings.")),
                    metric(QStringLiteral("Repair attempts"), QStringLiteral("12"), QStringLiteral("per month"),
                        QStringLiteral("3"), D::Down, {}, QStringLiteral("Thin evidence"))},
                12);
        },
        380});
    // The quotes cover no caption at all, both captions, and the last one alone, where
    // `std::nullopt` holds the place of the one before it.
    s.push_back({QStringLiteral("evidence-quotes"),
        [] {
            return column({new EvidenceQuote(QStringLiteral("\u201CI know I went quiet last week. It wasn\u2019t "
                                                            "about you \u2014 I just needed a few days.\u201D")),
                              new EvidenceQuote(QStringLiteral("\u201COk.\u201D"), QStringLiteral("MAYA \u00B7 MAR 4"),
                                  QStringLiteral("msg 1,204")),
                              new EvidenceQuote(QStringLiteral("\u201CCan we talk tonight?\u201D"), std::nullopt,
                                  QStringLiteral("msg 88"))},
                12);
        },
        460});
    s.push_back({QStringLiteral("ledger-empty-note"),
        [] {
            return column({new Ledger({{QStringLiteral("E-MAIL"), QStringLiteral("maya@example.org")},
                               {QStringLiteral("Member since"), QStringLiteral("March 2024")},
                               {QStringLiteral("READS"),
                                   QStringLiteral("14 finished, 1 running, and one "
                                                  "waiting for you to say who is who")}}),
                              new Ledger({}),
                              new EmptyNote(QStringLiteral("No evidence was quoted for this pattern. The service "
                                                           "found too few messages in the window to quote one "
                                                           "fairly, so nothing is shown here."))},
                14);
        },
        460});
    // The words differ in case, and some are compound or name no plain level, so the picture also
    // shows what a chip makes of a word it may not know.
    s.push_back({QStringLiteral("band-chips"),
        [] {
            return column(
                {row({new BandChip(QStringLiteral("HIGH")), new BandChip(QStringLiteral("LOW")),
                         new BandChip(QStringLiteral("unknown")), new BandChip(QStringLiteral("moderate"))},
                     8),
                    row({new BandChip(QStringLiteral("LOW"), QStringLiteral("Signal")),
                            new BandChip(QStringLiteral("high-low")), new BandChip(QStringLiteral("within range"))},
                        8)},
                10);
        },
        420});
    s.push_back({QStringLiteral("row-controls"),
        [] {
            // Made without a fraction, unlike its neighbours in the row, two of which are given
            // fractions outside 0 to 1.
            auto* progress = new RowProgress;
            return column(
                {row({new RowButton(QStringLiteral("Update"), RowButton::Kind::Lead),
                         new RowButton(QStringLiteral("Release notes")),
                         new RowButton(QStringLiteral("Open"), RowButton::Kind::Quiet, QStringLiteral("arrow.right")),
                         new RowButton(QStringLiteral("Delete"), RowButton::Kind::Danger, QStringLiteral("xmark"))},
                     8),
                    row({new RowProgress(0.5), new RowProgress(-0.2), new RowProgress(1.7), progress}, 16),
                    row({new TabChip(QStringLiteral("Day"), true), new TabChip(QStringLiteral("Week")),
                            new TabChip(QStringLiteral("Month"))},
                        4)},
                16);
        },
        440});
    s.push_back({QStringLiteral("field-drop-chrome"),
        [] {
            auto* focused = new FieldChrome(new QLineEdit(QStringLiteral("maya@example.org")));
            // The frame is never shown, so no field in it gets the keyboard. The focused look has
            // to be switched on by hand, as the look of a drag held over the plate is further
            // down.
            focused->setFocused(true);
            auto* idle = new QLineEdit;
            idle->setPlaceholderText(QStringLiteral("Search conversations"));
            auto* dropLabel = new WrappedText(QStringLiteral("Drop an export file here"), Vitrel::Typography::body(14),
                Vitrel::Palette::textSecondary);
            auto* dropLabel2 = new WrappedText(
                QStringLiteral("Release to import"), Vitrel::Typography::body(14), Vitrel::Palette::accent);
            auto* drop = new DropPlate(dropLabel);
            // This relies on the plate having made its layout by the time its constructor returns;
            // a plate without one would crash here.
            drop->layout()->setContentsMargins(24, 30, 24, 30);
            auto* targeted = new DropPlate(dropLabel2);
            targeted->layout()->setContentsMargins(24, 30, 24, 30);
            targeted->setTargeted(true);
            return column({focused, new FieldChrome(idle), drop, targeted});
        },
        400});
    return s;
}

// Renders one sample at a device pixel ratio on the window background with a margin around it.
QImage render(const gallery::Sample& sample, double ratio)
{
    // The widget comes without a parent. Adding it to the frame's layout makes it a child of
    // `frame`, which lives on the stack and destroys it on return, so each call starts from a
    // fresh build.
    auto* content = sample.make();
    QWidget frame;
    frame.setAttribute(Qt::WA_DontShowOnScreen);
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(content);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, Vitrel::Palette::background);
    frame.setPalette(palette);
    // The frame paints its `Window` colour itself, the same colour the image is filled with below,
    // so the margin and the gaps between items match.
    frame.setAutoFillBackground(true);
    // Long lists make their cells only near a screen, which a picture never is: it shows them whole.
    for (LazyGrid* grid : frame.findChildren<LazyGrid*>())
        grid->makeAll();
    // The 40 is the left and right margin of 20 each, so the content gets exactly the sample's
    // width: 500 makes a frame of 540.
    const int width = sample.width + 40;
    // Wrapped text grows taller as it gets narrower, so the height is asked for at the real width,
    // margins included. The size hint serves only layouts whose height does not depend on width.
    // Lazy cells must exist by now, or the height would leave them out.
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : frame.sizeHint().height();
    // A height of zero or less would give an image without pixels, which cannot be saved.
    frame.resize(width, std::max(height, 1));
    // No event loop runs between building and painting, so a posted layout request would not be
    // served in time. This places the content at its final size now.
    layout->activate();
    // The image is sized in device pixels: a frame of 460 by 200 becomes 920 by 400 at a ratio of
    // 2.
    QImage image((QSizeF(frame.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Set before painting, so that the painter keeps to the frame's own coordinates and scales
    // them up. Without it a 2x picture would hold the sample at 1x size in its top left quarter.
    image.setDevicePixelRatio(ratio);
    // A new image holds undefined pixels until it is filled.
    image.fill(Vitrel::Palette::background);
    frame.render(&image);
    return image;
}

} // namespace

// Exits with 2 when the folder argument is missing, with 1 when the folder cannot be made or any
// picture could not be written, and with 0 otherwise.
int main(int argc, char* argv[])
{
    // Has to exist before any widget is made. It also removes the options Qt itself understands
    // from `argc` and `argv`, so the count and the positions read below are those of the gallery's
    // own arguments.
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationName(QStringLiteral("QuorvelGallery"));
    // The appearance and the report views are set up before any sample is collected or built, so
    // that every picture is made under the same conditions.
    applyDarkAppearance(app);
    ReportViews::install();
    QTextStream err(stderr);
    if (argc < 2) {
        err << "usage: gallery <output folder> [name-part]\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // `mkpath` also succeeds when the folder is already there, so a second run writes over
    // pictures of the same name and leaves others in place.
    if (!QDir().mkpath(out.path())) {
        err << "cannot create " << out.path() << "\n";
        return 1;
    }
    // Collects the samples from all three sources into one list, so the name filter and the
    // failure count below treat them alike.
    std::vector<gallery::Sample> samples = componentSamples();
    for (auto& chart : gallery::chartSamples())
        samples.push_back(std::move(chart));
    for (auto& registered : gallery::registeredSamples())
        samples.push_back(std::move(registered));
    // An empty second argument counts as none. The match is case-sensitive and may fall anywhere
    // in the name: "plate-grid" keeps the three grid widths. A part that matches nothing writes no
    // picture and still exits with 0.
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    int failures = 0;
    for (const auto& sample : samples) {
        if (!only.isEmpty() && !sample.name.contains(only))
            continue;
        for (const double ratio : {1.0, 2.0}) {
            // The name goes in first and the ratio second, so a name must not contain a marker
            // such as %2 itself. The ratio is cut to a whole number: adding 1.5 to the list would
            // write to the same file as 1.0.
            const QString path = out.filePath(QStringLiteral("%1@%2x.png").arg(sample.name).arg(int(ratio)));
            // A failed write is reported and counted but does not stop the run, so one bad file
            // does not cost the remaining pictures.
            if (!render(sample, ratio).save(path)) {
                err << "could not write " << path << "\n";
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
