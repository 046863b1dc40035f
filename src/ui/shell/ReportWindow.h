#pragma once

// The window that hosts the reveal of one read (the job id "sample" shows the built-in sample
// report). Until the reveal exists it shows a plain page naming the read.

#include <QWidget>

namespace qv {

class ReportWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize kMinimumSize {720, 560};
    static constexpr QSize kDefaultSize {1000, 760};
    static constexpr QSize kSampleMinimumSize {720, 600};
    static constexpr QSize kSampleDefaultSize {1100, 860};
    static constexpr const char* sampleJobId = "sample";

    explicit ReportWindow(const QString& jobId, QWidget* parent = nullptr);

    QString jobId() const { return m_jobId; }
    static QString windowTitleFor(const QString& jobId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_jobId;
};

} // namespace qv
