#pragma once

// What the report window shows while its read loads: the "Opening" label, the model's loading note
// as the headline, a thin line of progress over four preparation steps with a tick for each one the
// model has completed (in any order), a reassurance line and Cancel, which closes the window at once
// without waiting for the load. It reads the model and never changes it.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QBoxLayout;

namespace qv {

class RevealModel;
class RevealProgressLine;
class RevealStepRow;
class RevealTextButton;

namespace VitrelUI {
class WrappedText;
}

class RevealOpening : public QWidget
{
    Q_OBJECT

public:
    struct Step
    {
        QString label;
        bool done = false;
        friend bool operator==(const Step&, const Step&) = default;
    };

    static constexpr double columnWidth = 460;
    static inline const QString defaultHeadline = QStringLiteral("Reading the whole thread back");
    static inline const QString reassurance = QStringLiteral(
        "Nothing is generated while you wait \u2014 every line is measured from your own thread first.");

    RevealOpening(const RevealModel& model, double width, QWidget* parent = nullptr);

    // The four steps in their fixed order, each with its own state.
    static QList<Step> steps(const RevealModel& model);
    static int doneCount(const QList<Step>& steps);
    static QString headline(const RevealModel& model);

    void setWidth(double width);

    QString headlineText() const;
    // The share of the progress line the fill is heading for, 0 to 1.
    double fillTarget() const;
    QList<Step> shownSteps() const;
    RevealTextButton* cancelButton() const { return cancel_; }

Q_SIGNALS:
    void closeRequested();

private:
    void refresh();

    QPointer<const RevealModel> model_;
    QBoxLayout* outer_ = nullptr;
    VitrelUI::WrappedText* headline_ = nullptr;
    RevealProgressLine* progress_ = nullptr;
    QList<RevealStepRow*> rows_;
    RevealTextButton* cancel_ = nullptr;
};

// The opening screen's thin progress line: a track and an accent fill that springs to its share.
class RevealProgressLine : public QWidget
{
    Q_OBJECT

public:
    explicit RevealProgressLine(QWidget* parent = nullptr);
    void setShare(double share);
    double target() const { return target_; }
    QSize sizeHint() const override { return QSize(120, 6); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double target_ = 0;
    double shown_ = 0;
    class SpringAnimation* animation_;
};

// One preparation step: a tick or a dotted circle, and its label, brightening when it completes.
class RevealStepRow : public QWidget
{
    Q_OBJECT

public:
    explicit RevealStepRow(const QString& label, QWidget* parent = nullptr);
    void setDone(bool done);
    bool isDone() const { return done_; }
    QString label() const { return label_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    bool done_ = false;
    double amount_ = 0;
    class SpringAnimation* animation_;
};

} // namespace qv
