#pragma once

// The all-metrics tab: every analyzer the service ran, one plate each, with a text filter over
// names and keys, a switch that brings the failed analyzers in, and a detail sheet for the analyzer
// the user clicks. The filter, the switch and the open sheet are the panel's own state, lost when
// the user leaves the tab.

#include "core/report/ReportDossier.h"
#include "ui/design/SheetHost.h"
#include "ui/dossier/AnalyzerDetailSheet.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLineEdit;

namespace qv {

class AnalyzerGrid;
namespace VitrelUI {
class EmptyNote;
class Section;
} // namespace VitrelUI

class AnalyzerPanel : public QWidget
{
    Q_OBJECT

public:
    AnalyzerPanel(const QList<AnalyzerResult>& analyzers, double width, QWidget* parent = nullptr);
    ~AnalyzerPanel() override;

    // A new list from a new report; the filter, the switch and an open sheet stay.
    void setAnalyzers(const QList<AnalyzerResult>& analyzers);

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    bool showsFailed() const { return m_showsFailed; }
    void setShowsFailed(bool shows);

    // Opens the detail sheet of the analyzer at `position` in the list; none closes it.
    void showDetail(qsizetype position);
    void closeDetail();
    AnalyzerDetailSheet* detail() const { return m_detail; }

    AnalyzerGrid* grid() const { return m_grid; }
    QLineEdit* searchField() const { return m_search; }
    // The failed switch; none when no analyzer failed.
    QAbstractButton* failedSwitch() const { return m_switch; }
    VitrelUI::EmptyNote* emptyNote() const { return m_empty; }
    VitrelUI::Section* header() const { return m_header; }

private:
    void refresh();
    void rebuildHeader();

    QList<AnalyzerResult> m_analyzers;
    QString m_query;
    bool m_showsFailed = false;

    VitrelUI::Section* m_header = nullptr;
    QWidget* m_controls = nullptr;
    QLineEdit* m_search = nullptr;
    QAbstractButton* m_switch = nullptr;
    QWidget* m_switchRow = nullptr;
    AnalyzerGrid* m_grid = nullptr;
    VitrelUI::EmptyNote* m_empty = nullptr;
    QPointer<AnalyzerDetailSheet> m_detail;
    QPointer<VitrelUI::SheetHost> m_sheet;
};

} // namespace qv
