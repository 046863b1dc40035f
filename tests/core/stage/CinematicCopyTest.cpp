/*
 * Pins the text functions that turn stored report sentences into what the viewer reads. display()
 * does the whole clean-up: participant tokens become you and they, the verb is made to agree,
 * other placeholders go, and spaces, marks, quotes and capitals are settled.
 * resolveParticipantTokens covers tokens and agreement without the typography, while sentences,
 * clauses, wordCount and characterCount do the cutting and measuring. A slot ending in _data fills
 * the rows, and Qt Test runs the slot of the same name once per row.
 */
#include "TestRegistry.h"

#include "core/stage/CinematicCopy.h"

#include <QTest>

using namespace qv;

class CinematicCopyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void display_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        // The possessive ending is taken together with the token, which gives "Your" and not
        // "You's".
        QTest::newRow("user possessive") << "{{user}}'s messages slowed"
                                         << "Your messages slowed";
        QTest::newRow("partner possessive, curly apostrophe") << "[Partner]\u2019s replies"
                                                              << "Their replies";
        // Agreement reaches the verb after the pronoun in its negative form too: was becomes were,
        // wasn't becomes weren't.
        QTest::newRow("agreement after both tokens") << "{{contact}} was quiet, and {{user}} wasn't"
                                                     << "They were quiet, and you weren't";
        QTest::newRow("agreement with a curly negative") << "{{user}} wasn\u2019t there"
                                                         << "You weren't there";
        QTest::newRow("percent token") << "%user% has waited"
                                       << "You have waited";
        QTest::newRow("spaces inside the braces") << "{{ user }} is here"
                                                  << "You are here";
        // Opening and closing braces need not match in number for the token to be recognised.
        QTest::newRow("uneven braces") << "{user}} does care"
                                       << "You do care";
        QTest::newRow("angle brackets, capitals") << "<PARTNER> has left"
                                                  << "They have left";
        // There is no token here, so agreement also applies to pronouns that were already in the
        // text.
        QTest::newRow("agreement keeps the subject's case") << "You was right"
                                                            << "You were right";
        // Removing the placeholder leaves a space before the comma, and that space has to go as
        // well.
        QTest::newRow("other brace placeholder") << "Hi {{first_name}}, welcome"
                                                 << "Hi, welcome";
        QTest::newRow("other percent placeholder") << "Dear %first_name%, hello"
                                                   << "Dear, hello";
        // The text "-60" sits between two percent signs as a placeholder name would, but it
        // belongs to a figure and must survive.
        QTest::newRow("numbers between percent signs stay") << "between 40%-60% of replies"
                                                            << "Between 40%-60% of replies";
        QTest::newRow("percent figures stay") << "from 40% to 60% in May"
                                              << "From 40% to 60% in May";
        QTest::newRow("any bracketed token word") << "the (other) person"
                                                  << "The they person";
        QTest::newRow("space before a comma") << "Hello ,world"
                                              << "Hello, world";
        // The comma between digits gets no space after it, while the semicolon before a letter
        // does.
        QTest::newRow("grouped digits keep their comma") << "1,000 messages;then silence"
                                                         << "1,000 messages; then silence";
        QTest::newRow("ellipsis") << "wait..."
                                  << "Wait\u2026";
        // Repeats of one mark shrink to a single mark. Different marks side by side are kept, as
        // the next row shows.
        QTest::newRow("repeated marks and spaces") << "really!!!  ok??"
                                                   << "Really! Ok?";
        QTest::newRow("mixed marks stay") << "really?!"
                                          << "Really?!";
        QTest::newRow("line breaks and tabs") << "  one\n\ttwo \r\n three  "
                                              << "One two three";
        // No-break space, line separator and ideographic space are treated like ordinary blanks,
        // including the removal before a comma or full stop.
        QTest::newRow("other white space") << "one\u00A0two\u2028three ,four\u3000."
                                           << "One two three, four.";
        // The opening quote has no partner, so it is removed instead of straightened.
        QTest::newRow("unbalanced quote dropped") << "she said \u201Cno"
                                                  << "She said no";
        QTest::newRow("balanced quotes straightened") << "\u201CQuoted\u201D \u2018single\u2019"
                                                      << "\"Quoted\" 'single'";
        // Two equal quotes in a row become one, so the double quotes around "a" still form a pair.
        QTest::newRow("runs of quotes") << "\"\"a\"\" b''c"
                                        << "\"a\" b'c";
        // A colon does not start a sentence, so "They" is lowered. The point in 3.5 does not start
        // one either.
        QTest::newRow("capital they after a colon") << "You sent 3.5 times more: They replied"
                                                    << "You sent 3.5 times more: they replied";
        QTest::newRow("sentence capitals") << "ok. they left"
                                           << "Ok. They left";
        // An ellipsis counts as the end of a sentence here, so the next word is capitalised.
        QTest::newRow("capital after ellipsis") << "so\u2026 then"
                                                << "So\u2026 Then";
        QTest::newRow("no space before an ellipsis") << "and then ..."
                                                     << "And then\u2026";
        QTest::newRow("only a placeholder") << "{{name}}"
                                            << "";
        // The accented first letter is left as it is, unlike the plain letters raised in the rows
        // above.
        QTest::newRow("non-Latin first letter stays") << "\u00E9t\u00E9 came"
                                                      << "\u00E9t\u00E9 came";
    }

    void display()
    {
        QFETCH(QString, input);
        QFETCH(QString, shown);
        QCOMPARE(CinematicCopy::display(input), shown);
    }

    void missingTextDisplaysEmpty()
    {
        // Missing and blank input both come out as an empty string, so one check tells a caller
        // that there is nothing to show.
        QCOMPARE(CinematicCopy::display(std::nullopt), QString());
        QCOMPARE(CinematicCopy::display(QStringLiteral(" \n ")), QString());
    }

    void resolveLeavesTypographyAlone()
    {
        // The double space, the space before the comma and the lower-case start all remain;
        // display() is what settles those.
        QCOMPARE(CinematicCopy::resolveParticipantTokens(QStringLiteral("{{user}}  said ,hi")),
            QStringLiteral("you  said ,hi"));
        QCOMPARE(CinematicCopy::resolveParticipantTokens(QStringLiteral("They is, you has")),
            QStringLiteral("They are, you have"));
        // Only whole words agree.
        QCOMPARE(CinematicCopy::resolveParticipantTokens(QStringLiteral("youth is, they island")),
            QStringLiteral("youth is, they island"));
    }

    void wordCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("words");
        QTest::newRow("spaces around") << "  two   words " << 2;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("blank") << " \n\t " << 0;
        QTest::newRow("line breaks separate") << "a\nb\r\nc" << 3;
        // Words are runs between white space, so the free-standing ellipsis counts as one of the
        // four.
        QTest::newRow("punctuation is part of a word") << "wait \u2026 ok, fine." << 4;
    }

    void wordCount()
    {
        QFETCH(QString, text);
        QFETCH(int, words);
        QCOMPARE(CinematicCopy::wordCount(text), words);
    }

    void sentences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        // The point in 3.5 is followed by a digit and not by a space, so it does not end a
        // sentence.
        QTest::newRow("decimal stays whole")
            << "You sent 3.5 times more. They noticed!" << QStringList {"You sent 3.5 times more.", "They noticed!"};
        QTest::newRow("runs of marks close one sentence")
            << "Really?! Yes\u2026 ok" << QStringList {"Really?!", "Yes\u2026", "ok"};
        QTest::newRow("stray leading mark dropped") << "! Then quiet." << QStringList {"Then quiet."};
        // Text in which no sentence is found comes back whole as a single piece, here and in the
        // two rows below, so the list is not empty even for empty text.
        QTest::newRow("no sentence: the text itself") << "?!" << QStringList {"?!"};
        QTest::newRow("only blanks: the text untrimmed") << "  " << QStringList {"  "};
        QTest::newRow("empty text") << "" << QStringList {""};
        QTest::newRow("line break kept inside") << "One\ntwo. Three" << QStringList {"One\ntwo.", "Three"};
    }

    void sentences()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(CinematicCopy::sentences(text), pieces);
    }

    void clauses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        // The comma stays with the clause it closes and "but" opens the next one. The two cut
        // points fall together without an empty piece between them.
        QTest::newRow("comma and but") << "We talked, but nothing changed"
                                       << QStringList {"We talked,", "but nothing changed"};
        QTest::newRow("joining words") << "They waited and you left because it was late"
                                       << QStringList {"They waited", "and you left", "because it was late"};
        // The "and" inside "Sandy" is no cut point, while "BUT" is one and keeps its capitals.
        QTest::newRow("any case, whole words only")
            << "Sandy called BUT nobody answered" << QStringList {"Sandy called", "BUT nobody answered"};
        // A dash with spaces around it opens the clause that follows. The hyphen in "well-worn" in
        // the next row has none and does not cut.
        QTest::newRow("free dashes") << "It ended \u2014 quietly - for now"
                                     << QStringList {"It ended", "\u2014 quietly", "- for now"};
        QTest::newRow("joined dash stays") << "a well-worn loop; again" << QStringList {"a well-worn loop;", "again"};
        // Blank text gives no clauses at all, whereas sentences() hands it back as one piece.
        QTest::newRow("blank") << "   " << QStringList {};
    }

    void clauses()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(CinematicCopy::clauses(text), pieces);
    }

    void characterCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("characters");
        QTest::newRow("ascii") << "hello" << 5;
        QTest::newRow("CR LF is one") << "a\r\nb" << 3;
        // Each accent joins its letter, so five code units count as three characters.
        QTest::newRow("combining accent") << "e\u0301te\u0301" << 3;
        // The hand and its skin tone are one character, after "h", "i" and the space.
        QTest::newRow("emoji with skin tone") << "hi \U0001F44B\U0001F3FD" << 4;
        // Three emoji held together by zero-width joiners take eight code units and count as one
        // character.
        QTest::newRow("family emoji") << "\U0001F468\u200D\U0001F469\u200D\U0001F467" << 1;
        QTest::newRow("empty") << "" << 0;
    }

    void characterCount()
    {
        QFETCH(QString, text);
        QFETCH(int, characters);
        QCOMPARE(CinematicCopy::characterCount(text), characters);
    }
};

QV_TEST_CLASS(CinematicCopyTest)
#include "CinematicCopyTest.moc"
