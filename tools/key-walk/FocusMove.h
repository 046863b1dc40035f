#pragma once

// Where the focus goes after a press the walk makes: it stays, it moves on near by (a Tab stop or two,
// or onto what a click landed on), it goes into what the press opened (or brought to the front), or back
// to the control that opened what the press closed. Anything else leaves a keyboard user lost: nothing
// holds the focus (where the layer has Tab stops), it stayed behind what opened, it went elsewhere than
// back to the opener, it went to another window, or it went many Tab stops away on the same screen from
// where the press was made (the control a click gave the focus to, else the keyboard's place).

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

class QWidget;

namespace qv::keywalk {

class FocusMove
{
public:
    // How many Tab stops away on the same screen a press may move the focus.
    static constexpr int farStops = 5;

    enum class Kind { stayed, moved, intoOpened, backToOpener, lost };

    struct Before
    {
        QPointer<QWidget> focus;
        QPointer<QWidget> clicked; // where a click landed; none for a key
        bool click = false; // a click, even where what it landed on is gone
        struct Layer
        {
            QWidget* at; // to know it by once it is gone
            QPointer<QWidget> alive;
        };
        QList<Layer> layers;
        QString state;
        // How many times a window had been shown or raised by then.
        quint64 broughtForward = 0;
    };

    struct Verdict
    {
        Kind kind = Kind::stayed;
        QString detail; // where the focus ended up, for a lost one
    };

    // What holds the focus and what is up just before a press; `state` is what the screen shows.
    static Before before(QWidget* clicked, const QString& state);
    // Where the focus went since `before`; the same press may be looked at again later. What a press
    // opens remembers its opener, for when it closes.
    Verdict after(const Before& before, const QString& state);

    static QString kindName(Kind kind);

private:
    // The control each layer the walk saw open was opened from.
    QHash<QWidget*, QPointer<QWidget>> m_openers;
};

} // namespace qv::keywalk
