#pragma once

// The right pane of the Messages library: the selected conversation's kind and name, its size,
// length in time and participants, the sentence on how the thread is analysed, and the button
// (also Ctrl+Return) that asks for its analysis. With nothing selected it invites the user to
// choose a conversation. It keeps no state beyond the conversation it was given.

#include "core/sources/ChatDatabase.h"

#include <optional>

#include <QStringList>
#include <QWidget>

class QBoxLayout;
class QShortcut;

namespace qv {

namespace VitrelUI {
class PrimaryButton;
class TextLine;
} // namespace VitrelUI

class ConversationDetail : public QWidget
{
    Q_OBJECT

public:
    // What the pane prints for one conversation.
    struct Texts
    {
        QString eyebrow;
        QString name;
        QString messages;
        QString spanning;
        QString participants;
        QString participantsLabel;
        QStringList handles; // the first six
        std::optional<QString> more; // "+3 more"
        bool operator==(const Texts&) const = default;
    };

    static Texts textsFor(const ChatDatabase::Conversation& conversation);

    static inline const QString emptyTitle = QStringLiteral("Choose a conversation");
    static inline const QString emptyHint = QStringLiteral(
        "Every thread on this computer is listed. Pick one to see its shape — or press Ctrl+F to search.");
    static inline const QString analysisSentence = QStringLiteral(
        "The whole thread is uploaded and analysed on Quorvel's servers — every message, in order, scored for both "
        "people separately. Nothing is sampled and nothing is truncated.");

    explicit ConversationDetail(QWidget* parent = nullptr);

    const std::optional<ChatDatabase::Conversation>& conversation() const { return m_conversation; }
    // Rebuilds the pane; an equal conversation changes nothing.
    void setConversation(const std::optional<ChatDatabase::Conversation>& conversation);

    // The analyse button, present only while a conversation is shown.
    VitrelUI::PrimaryButton* analyzeButton() const { return m_button; }
    // Whether the pane is too narrow for the button and its keyboard hint side by side.
    bool isHintUnderButton() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

Q_SIGNALS:
    void analyzeRequested(const ChatDatabase::Conversation& conversation);

private:
    void rebuild();
    QWidget* buildEmpty();
    QWidget* buildConversation(const ChatDatabase::Conversation& conversation);
    void arrangeBar(int width);

    static constexpr int barSpacing = 14;

    std::optional<ChatDatabase::Conversation> m_conversation;
    QWidget* m_page = nullptr;
    VitrelUI::PrimaryButton* m_button = nullptr;
    VitrelUI::TextLine* m_hint = nullptr;
    QBoxLayout* m_bar = nullptr;
};

} // namespace qv
