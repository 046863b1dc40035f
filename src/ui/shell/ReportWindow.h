#pragma once

// The window that plays the reveal of one read (the job id "sample" plays the built-in sample report
// offline). It makes one reveal model for the job id when it is created and keeps it for its life;
// its content is the reveal view, whose close action closes the window. A read's window is titled
// by its model ("Quorvel · " and the other person's name once the exhibits know it); the sample's is
// "Sample report". Shown inside the main window (the sample tab) the close action starts the reveal
// over instead, since there is no window of its own to close.

#include "core/reveal/RevealModel.h"
#include "ui/reveal/RevealServices.h"

#include <memory>

#include <QPointer>
#include <QWidget>

namespace qv {

class QuorvelAPI;
class RevealView;

class ReportWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize kMinimumSize {720, 560};
    static constexpr QSize kDefaultSize {1000, 760};
    static constexpr QSize kSampleMinimumSize {720, 600};
    static constexpr QSize kSampleDefaultSize {1100, 860};
    static constexpr const char* sampleJobId = "sample";

    // Where the window's model and views get the service, time and stored choices; the shared ones
    // when left empty.
    struct Services
    {
        QuorvelAPI* api = nullptr;
        Clock* clock = nullptr;
        Sleeper* sleeper = nullptr;
        Settings* settings = nullptr;
        RevealServices reveal;
    };

    explicit ReportWindow(const QString& jobId, QWidget* parent = nullptr);
    ReportWindow(const QString& jobId, Services services, QWidget* parent = nullptr);
    ~ReportWindow() override;

    QString jobId() const { return m_jobId; }
    static QString windowTitleFor(const QString& jobId);

    RevealModel& model() const { return *m_model; }
    RevealView* view() const { return m_view; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void closeReveal();
    void followTitle();

    QString m_jobId;
    Services m_services;
    std::unique_ptr<RevealModel> m_model;
    RevealView* m_view = nullptr;
};

} // namespace qv
