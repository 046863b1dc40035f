#pragma once

// The "Upload a file" page: the user drops a conversation exported from another messaging app on
// the drop zone, or chooses it in the file dialog. The file is checked before anything is uploaded
// (a folder, a missing or unknown extension, a Messages database, an empty file, a file over the
// upload limit) and a refused file gets one sentence saying why. An accepted file opens the
// analysis sheet over the page's own model, which uploads the file unchanged. Below the drop zone a
// collapsible guide tells how to export a conversation from five sources.

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

class QFileDialog;
class QLabel;
class QToolButton;

namespace qv {

class AnalyzeModel;
class AnalyzeSheet;
class FlowGlyph;

namespace VitrelUI {
class DropPlate;
class SheetHost;
class TextLine;
} // namespace VitrelUI

class FileImportView : public QWidget
{
    Q_OBJECT

public:
    using FinishAction = std::function<void(QString jobId)>;
    using Action = std::function<void()>;
    // Asks the user for one file; none when they cancel.
    using Chooser = std::function<std::optional<QString>(QWidget* parent)>;

    struct Guide
    {
        QString app;
        QString steps;
    };

    static inline const QString dropTitle = QStringLiteral("Drag an export here");
    static inline const QString dropTargetedTitle = QStringLiteral("Drop to analyse");
    static inline const QString folderProblem = QStringLiteral(
        "That's a folder. Drop the conversation file inside it \u2014 for Instagram and Messenger, the message_1.json "
        "in that person's folder \u2014 or zip it and drop the .zip.");
    static inline const QString noExtensionProblem = QStringLiteral(
        "That file has no extension, so there's no telling what's inside. Export the conversation as .txt, .csv, "
        ".json, .html or .zip.");
    static inline const QString emptyProblem = QStringLiteral("That file is empty.");
    static inline const QString databaseProblem
        = QStringLiteral("Messages on this computer are read from the Messages tab, not uploaded as a database file.");

    FileImportView(std::optional<QString> note, FinishAction onFinished, Action onShowReads, bool guidesExpanded,
        std::optional<QString> previewProblem, QWidget* parent = nullptr);
    ~FileImportView() override;

    // The lower-case extensions a file may have: txt, csv, json, html, htm, zip, gz.
    static const QSet<QString>& acceptedExtensions();
    // The file dialog's filters: the export files first, then every file, so that a file the page
    // refuses can still be chosen and hear why.
    static QStringList nameFilters();
    // The open dialog, set up to start in the home folder or the folder of the last file chosen.
    static std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent);
    static inline const QString dialogPurpose = QStringLiteral("import");
    static const QList<Guide>& guides();
    // The refusal of the file at `path`, or none when it may be uploaded.
    static std::optional<QString> refusal(const QString& path);
    // "524.3 MB": a byte count in decimal units, as file sizes are shown.
    static QString sizeText(qint64 bytes);

    // Runs the file dialog and hands the chosen file to accept().
    void chooseFile();
    // Refuses the file with one sentence, or resets the model and opens the sheet for it.
    void accept(const QString& path);
    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }

    const std::optional<QString>& problem() const { return problem_; }
    const std::optional<QString>& picked() const { return picked_; }
    bool isTargeted() const { return targeted_; }
    bool guidesShown() const { return showsGuides_; }
    AnalyzeModel& model() const { return *model_; }
    // The sheet of the picked file while it is open.
    AnalyzeSheet* sheet() const;
    VitrelUI::SheetHost* sheetHost() const { return host_; }
    QWidget* dropZone() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* heading();
    QWidget* noteRow(const QString& note);
    QWidget* dropZoneBlock();
    QWidget* guideBlock(bool expanded);
    void setTargeted(bool targeted);
    void setProblem(std::optional<QString> problem);
    void presentSheet();
    void sheetEnded();

    std::optional<QString> note_;
    FinishAction onFinished_;
    Action onShowReads_;
    std::optional<QString> picked_;
    // Shared with the run: a read under way keeps the model it writes to, even past this page.
    std::shared_ptr<AnalyzeModel> model_;
    bool targeted_ = false;
    std::optional<QString> problem_;
    bool showsGuides_;
    Chooser chooser_;

    VitrelUI::DropPlate* plate_ = nullptr;
    FlowGlyph* dropGlyph_ = nullptr;
    VitrelUI::TextLine* dropHeadline_ = nullptr;
    QLabel* problemLabel_ = nullptr;
    QWidget* guideContent_ = nullptr;
    QPointer<VitrelUI::SheetHost> host_;
};

} // namespace qv
