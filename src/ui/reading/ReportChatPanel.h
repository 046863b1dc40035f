#pragma once

// The dossier's "Chat" tab: an introduction, suggested questions as one-click chips, the conversation
// of a ReportChatModel turn by turn (the user's question as a bubble, a measured answer as claims with
// their citations, a whole-report reply with its limitations, a notice), a reading row while an answer
// is pending, and the composer: a one-line field bound to the model's draft, capped at 500 characters
// as the user sees them, and "Ask". It has no scrolling of its own; the dossier scrolls it. Every
// text that comes from the user or the service is shown as plain text.
//
// A chat may hold thousands of turns. They are the design's lazy rows: only the turns near what the
// window shows are made (the first few at once, so a short chat stands whole as soon as it is made);
// the others stand as space of their measured, or else estimated, height, and are made as a scroll
// brings them near and let go again a few screenfuls away. A question asked adds its turns to the end
// without touching the others, so opening a long chat and asking in it cost what they cost in a short
// one.

#include "core/insights/ReportChatModel.h"
#include "ui/design/LazyRows.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace qv {

class SpringAnimation;

namespace VitrelUI {
class PrimaryButton;
}

class ReportChatPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double pageWidth READ pageWidth WRITE setPageWidth)

public:
    static constexpr double widestPanel = 720;
    // The tallest turn that fades in and out. An opacity effect paints its whole widget offscreen at
    // every frame, not the part on screen: an answer of 40,000 characters, some 10,000 points tall,
    // cost a tenth of a second a frame. A taller turn arrives and leaves at once.
    static constexpr int fadedTurnHeight = 1'500;
    // How many turns are made at once, before the panel is first shown; the rest wait until they
    // come near the screen.
    static constexpr int madeAtOnce = 16;
    // Made turns further than this many screenfuls from what is shown are let go.
    static constexpr int keptScreens = VitrelUI::LazyGrid::keptScreens;
    static constexpr char intro[]
        = "Answers come from what was measured in your own messages. Each sentence shows the measurement it stands "
          "on, and anything this report did not measure comes back as exactly that.";

    ReportChatPanel(ReportChatModel& model, QString jobId, double width, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    // The width the chat is laid out to: the width given, at most 720 points.
    int contentWidth() const { return m_body->width(); }
    double pageWidth() const { return m_width; }
    void setPageWidth(double width);
    VitrelUI::PrimaryButton* askButton() const { return m_ask; }
    // The title over the suggestion chips now shown ("Try one", "Ask next"), empty when none show.
    QString suggestionsTitle() const { return m_suggestionsTitle; }
    bool showsReadingRow() const;
    // The run of turns now made from the first made, in order, and the index of its first.
    QList<QWidget*> madeTurns() const;
    qsizetype firstMadeTurn() const;
    // How many times a made turn was measured for its height: once made, and once after each turn in
    // which a text of it grew, whatever asks for its height in between.
    int turnsMeasured() const;

    // The draft cut to its first `limit` characters as the user sees them.
    static QString capped(const QString& draft, int limit = ReportChatModel::questionLimit);
    // "1 sentence left out for not matching the numbers", "3 sentences …".
    static QString rejectedLine(qint64 count);
    // Each citation's summary, else its id, joined by "  ·  "; citations with neither are left out.
    static QString citationLine(const QList<AskAnswer::Claim::Citation>& citations);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void send();
    void ask(const QString& question);
    void followDraft();
    void showTurns();
    void showBlocks();
    bool fieldShows() const;
    void keepFieldInView();
    QWidget* makeTurn(size_t index);
    // Holds the plate texts of a made turn to the width they are shown at in the chat.
    void holdTexts(QWidget& view) const;
    int estimatedHeight(const ReportChatModel::Turn& turn, int width) const;
    QWidget* turnView(const ReportChatModel::Turn& turn) const;
    QWidget* suggestions(const QString& title);
    QWidget* readingRow();
    QWidget* composer();
    bool fades(QWidget* turn) const;
    SpringAnimation* fade(QWidget* widget, double from, double to);
    void fadeIn(QWidget* widget);
    void leave(QWidget* widget);

    QPointer<ReportChatModel> m_model;
    QString m_jobId;
    QVBoxLayout* m_conversationLayout = nullptr;
    QWidget* m_conversation = nullptr;
    // The turns of the chat, made as they come near the screen.
    VitrelUI::LazyRows* m_turns = nullptr;
    QWidget* m_before = nullptr; // block 2 when it holds suggestions
    QWidget* m_after = nullptr; // block 3
    QWidget* m_body = nullptr;
    double m_width = 0;
    QVBoxLayout* m_column = nullptr;
    QLineEdit* m_field = nullptr;
    VitrelUI::PrimaryButton* m_ask = nullptr;
    // The id of the last turn the panel knows of, which tells a turn added from a chat begun again.
    QUuid m_lastKnown;
    int m_columnWidth = 0;
    // Whether the made turns' texts are being held to a new width.
    bool m_holding = false;
    // Views of turns no longer in the model, fading out in place.
    QList<QPointer<QWidget>> m_leaving;
    QString m_suggestionsTitle;
    bool m_focused = false;
    bool m_built = false;
};

} // namespace qv
