/*
 * Builds and runs the window that lists the journal's records for a chosen period. The constructor
 * lays out the date, branch, guest-word and action filters above a table backed by
 * journal::TableModel, and connects every control. A date change or "Aktualisieren" calls reload,
 * which reads the period from the folder, rebuilds the branch choices from what was read and
 * reapplies the filter. The branch, action and guest-word controls only call applyFilter, which
 * works on the records already read. A guest index given at opening is kept in the model's filter
 * until showAllGuests clears it. CSV, PDF and printing all take the shown records in the order
 * they were written.
 */
#include "audit/journal_window.h"

#include "io/profile_store.h"
#include "journal/journal_export.h"
#include "journal/journal_print.h"
#include "journal/journal_reader.h"
#include "widgets/dialogs.h"
#include "widgets/print_file_box.h"
#include "widgets/printer.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace korvalo {

namespace {

const QString kTitle = QStringLiteral("Änderungsprotokoll");
const QString kAll = QStringLiteral("Alle");
// Upper bound in pixels for any column after it is sized to its contents (see applyFilter).
constexpr int kWidestColumn = 200;

QDateEdit* dateEdit(const QString& name, QWidget* parent) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// For example, shown 1 of 1 gives "1 Eintrag", and shown 3 of 10 gives "3 Einträge (von 10 im
// Zeitraum)". Whenever shown equals read the "von" part is left out, so an empty period gives "0
// Einträge".
QString countText(qsizetype shown, qsizetype read) {
    const QString entries =
        shown == 1 ? QStringLiteral("1 Eintrag") : QStringLiteral("%1 Einträge").arg(shown);
    return shown == read ? entries : QStringLiteral("%1 (von %2 im Zeitraum)").arg(entries).arg(read);
}

} // namespace

// The Qt::Window flag makes this a top-level window even with a parent; WA_DeleteOnClose frees it
// when it is closed.
JournalWindow::JournalWindow(JournalWindowSources sources, QWidget* parent)
    : QWidget(parent, Qt::Window), m_sources(std::move(sources)) {
    setObjectName(QStringLiteral("Aenderungsprotokoll"));
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);

    // The clock in the sources is optional; without one, the system date is used.
    const QDate today = m_sources.clock ? m_sources.clock->today() : QDate::currentDate();
    m_from = dateEdit(QStringLiteral("von"), this);
    m_to = dateEdit(QStringLiteral("bis"), this);
    m_to->setDate(today);
    // One guest's history reaches back to the journal's first month; else the last 30 days.
    QDate first = today.addDays(-30);
    // The month list's first entry plus "-01" must parse as yyyy-MM-dd, so an entry "2024-03"
    // starts the period on 01.03.2024.
    if (!m_sources.guestIndex.isEmpty()) {
        const QStringList months = journal::months(m_sources.folder);
        if (!months.isEmpty())
            first = QDate::fromString(months.first() + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    }
    // An entry that does not parse, or a start after today, falls back to today, so the period is
    // never inverted at opening.
    m_from->setDate(first.isValid() && first <= today ? first : today);

    m_branch = new QComboBox(this);
    m_branch->setObjectName(QStringLiteral("filiale"));
    m_guestWords = new QLineEdit(this);
    m_guestWords->setObjectName(QStringLiteral("gast"));
    m_guestWords->setPlaceholderText(QStringLiteral("Wörter aus Name oder Index"));
    m_guestWords->setClearButtonEnabled(true);
    m_action = new QComboBox(this);
    m_action->setObjectName(QStringLiteral("aktion"));
    m_action->addItem(kAll);
    // Item 0 "Alle" carries no data. Every other item carries int(Action), which applyFilter reads
    // back only when the index is above 0.
    for (const journal::Action a : journal::allActions())
        m_action->addItem(journal::actionLabel(a), int(a));

    m_onlyGuest = new QLabel(this);
    m_onlyGuest->setObjectName(QStringLiteral("nurGast"));
    m_allGuests = button(QStringLiteral("alleGaeste"), QStringLiteral("Alle Gäste zeigen"), this);

    m_model = new journal::TableModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("eintraege"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto* refresh = button(QStringLiteral("aktualisieren"), QStringLiteral("Aktualisieren"), this);
    m_csv = button(QStringLiteral("csvExport"), QStringLiteral("Als CSV speichern …"), this);
    m_pdf = button(QStringLiteral("pdfExport"), QStringLiteral("Als PDF speichern …"), this);
    m_print = button(QStringLiteral("drucken"), QStringLiteral("Drucken"), this);
    // Without a printer the button is hidden, and print() returns early as well.
    m_print->setVisible(m_sources.printer != nullptr);
    auto* close = button(QStringLiteral("schliessen"), QStringLiteral("Schließen"), this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("meldung"));

    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Zeitraum von"), this), 0, 0);
    filters->addWidget(m_from, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("bis"), this), 0, 2);
    filters->addWidget(m_to, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("Filiale"), this), 0, 4);
    filters->addWidget(m_branch, 0, 5);
    filters->addWidget(new QLabel(QStringLiteral("Gast"), this), 1, 0);
    filters->addWidget(m_guestWords, 1, 1, 1, 3);
    filters->addWidget(new QLabel(QStringLiteral("Aktion"), this), 1, 4);
    filters->addWidget(m_action, 1, 5);
    filters->addWidget(refresh, 0, 6);
    filters->setColumnStretch(5, 1);
    auto* guestRow = new QHBoxLayout;
    guestRow->addWidget(m_onlyGuest);
    guestRow->addWidget(m_allGuests);
    guestRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_csv);
    buttons->addWidget(m_pdf);
    buttons->addWidget(m_print);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(guestRow);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);

    // No control holds the guest index, so it is stored only in the model's filter, and
    // applyFilter copies it from there each time.
    journal::Filter filter;
    filter.guestIndex = m_sources.guestIndex;
    m_model->setFilter(filter);
    const bool oneGuest = !m_sources.guestIndex.isEmpty();
    // Shows the guest's name, or the encoded index when no name was given. The label and its
    // button stay hidden when the window is not for one guest.
    m_onlyGuest->setText(QStringLiteral("Nur der Gast: ") +
                         (m_sources.guestName.isEmpty() ? m_sources.guestIndex : m_sources.guestName));
    m_onlyGuest->setVisible(oneGuest);
    m_allGuests->setVisible(oneGuest);

    // These are connected only after both dates are set, so setting them does not trigger reads.
    // The one initial read is the explicit reload below. Each date change later causes its own
    // read.
    connect(m_from, &QDateEdit::dateChanged, this, &JournalWindow::reload);
    connect(m_to, &QDateEdit::dateChanged, this, &JournalWindow::reload);
    connect(refresh, &QPushButton::clicked, this, &JournalWindow::reload);
    connect(m_branch, &QComboBox::currentIndexChanged, this, &JournalWindow::applyFilter);
    connect(m_action, &QComboBox::currentIndexChanged, this, &JournalWindow::applyFilter);
    connect(m_guestWords, &QLineEdit::textChanged, this, &JournalWindow::applyFilter);
    connect(m_allGuests, &QPushButton::clicked, this, &JournalWindow::showAllGuests);
    connect(m_csv, &QPushButton::clicked, this, [this] { askAndExport(false); });
    connect(m_pdf, &QPushButton::clicked, this, [this] { askAndExport(true); });
    connect(m_print, &QPushButton::clicked, this, &JournalWindow::print);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    reload();
    resize(1200, 640);
    m_guestWords->setFocus();
}

QDate JournalWindow::from() const {
    return m_from->date();
}

QDate JournalWindow::to() const {
    return m_to->date();
}

// The order matters here. fillBranches needs the new records, and applyFilter writes the count
// into the status label. A read error is set after that, so it replaces the count.
void JournalWindow::reload() {
    QString error;
    m_model->setRecords(journal::readPeriod(m_sources.folder, from(), to(), &error));
    fillBranches();
    applyFilter();
    if (!error.isEmpty())
        m_status->setText(error);
}

// The chosen branch is remembered by its key. The blocker keeps clear and addItem from firing
// applyFilter mid-rebuild; reload applies the filter once afterwards.
void JournalWindow::fillBranches() {
    const QString chosen = m_branch->currentData().toString();
    const QSignalBlocker quiet(m_branch);
    m_branch->clear();
    // "Alle" has no data, so its key is empty and the filter then passes every branch; an empty
    // chosen key selects it at index 0.
    m_branch->addItem(kAll);
    for (const auto& [key, label] : journal::branchesOf(m_model->allRecords()))
        m_branch->addItem(label.isEmpty() ? key : key + QLatin1Char(' ') + label, key);
    // findData gives -1 when the key is no longer among the choices. For example, with "AB12C"
    // chosen and no AB12C record in the new period, "AB12C" is appended and selected, so the table
    // shows no rows instead of every branch.
    const int at = chosen.isEmpty() ? 0 : m_branch->findData(chosen);
    if (at >= 0) {
        m_branch->setCurrentIndex(at);
    } else {
        // The branch chosen has no record in the new period: it stays chosen, empty.
        m_branch->addItem(chosen, chosen);
        m_branch->setCurrentIndex(m_branch->count() - 1);
    }
}

// Builds a new filter from the controls each time rather than editing the old one.
void JournalWindow::applyFilter() {
    journal::Filter filter;
    filter.branchKey = m_branch->currentData().toString();
    filter.guestWords = m_guestWords->text();
    // The guest index is carried over from the model, since no control holds it.
    filter.guestIndex = m_model->filter().guestIndex;
    if (m_action->currentIndex() > 0)
        filter.action = journal::Action(m_action->currentData().toInt());
    m_model->setFilter(filter);
    // Columns are first sized to their contents and then capped at kWidestColumn.
    m_table->resizeColumnsToContents();
    // A long reason or server text is cut (whole in its tool tip and the exports), so
    // the outcome stays in view.
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_table->setColumnWidth(column, std::min(m_table->columnWidth(column), kWidestColumn));
    m_status->setText(countText(m_model->rowCount(), m_model->allRecords().size()));
    // Export and print are disabled while the table is empty.
    const bool any = m_model->rowCount() > 0;
    m_csv->setEnabled(any);
    m_pdf->setEnabled(any);
    m_print->setEnabled(any);
}

// The index must be cleared in the model first, because applyFilter copies the guest index from
// the model's filter. The period is not read again, so a start date set at opening for one guest
// stays as it is.
void JournalWindow::showAllGuests() {
    journal::Filter filter = m_model->filter();
    filter.guestIndex.clear();
    m_model->setFilter(filter);
    m_onlyGuest->hide();
    m_allGuests->hide();
    applyFilter();
}

bool JournalWindow::exportCsv(const QString& file) {
    // The shown records go to a CSV written in one step with owner-only access. On success the
    // status shows the path with native separators; on failure an error box appears and false is
    // returned.
    if (writeFileAtomically(file, journal::csvBytes(m_model->shownInWrittenOrder()), FileAccess::OwnerOnly)) {
        m_status->setText(QStringLiteral("Gespeichert: ") + QDir::toNativeSeparators(file));
        return true;
    }
    Dialogs::error(this, QStringLiteral("Fehler"),
                   QStringLiteral("%1 kann nicht geschrieben werden.").arg(QDir::toNativeSeparators(file)));
    return false;
}

bool JournalWindow::exportPdf(const QString& file) {
    QString error;
    // On failure, writePdf's own error text is what the box shows.
    if (journal::writePdf(file, m_model->shownInWrittenOrder(), from(), to(), m_sources.account, &error)) {
        m_status->setText(QStringLiteral("Gespeichert: ") + QDir::toNativeSeparators(file));
        return true;
    }
    Dialogs::error(this, QStringLiteral("Fehler"), error);
    return false;
}

void JournalWindow::askAndExport(bool pdf) {
    const QString suffix = pdf ? QStringLiteral("pdf") : QStringLiteral("csv");
    // For example, 11.05.2026 to 10.06.2026 as CSV gives
    // "Aenderungsprotokoll_2026-05-11_2026-06-10.csv", offered in the home folder.
    const QString name = QStringLiteral("Aenderungsprotokoll_%1_%2.%3")
                             .arg(from().toString(Qt::ISODate), to().toString(Qt::ISODate), suffix);
    QFileDialog dialog(this, pdf ? QStringLiteral("Als PDF speichern") : QStringLiteral("Als CSV speichern"),
                       QDir::home().filePath(name),
                       pdf ? QStringLiteral("PDF-Dateien (*.pdf)") : QStringLiteral("CSV-Dateien (*.csv)"));
    dialog.setObjectName(QStringLiteral("exportDatei"));
    // Qt's own dialog is used, so the German label texts set below take effect.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A file name typed without an extension gets this suffix.
    dialog.setDefaultSuffix(suffix);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Speichern"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
    // Cancel or an empty selection returns without writing anything. The exports report their own
    // results, so their return values are not needed here.
    if (Dialogs::runModal(dialog) != QDialog::Accepted)
        return;
    const QString file = dialog.selectedFiles().value(0);
    if (file.isEmpty())
        return;
    if (pdf)
        exportPdf(file);
    else
        exportCsv(file);
}

void JournalWindow::print() {
    if (!m_sources.printer)
        return;
    const PrintResult result = m_sources.printer->print(
        journal::printPages(m_model->shownInWrittenOrder(), from(), to(), m_sources.account));
    // There are three reported outcomes. Output to a file is announced with tellPrintedFile, a
    // failure with text opens an error box, and printing to a device shows the target in the
    // status. A failure without text shows nothing.
    if (result.done && result.toFile)
        tellPrintedFile(this, result.target);
    else if (!result.done && !result.error.isEmpty())
        Dialogs::error(this, QStringLiteral("Fehler"), result.error);
    else if (result.done)
        m_status->setText(QStringLiteral("Gedruckt auf ") + result.target);
}

JournalWindow* openJournalWindow(JournalWindowSources sources, QWidget* parent) {
    // The window deletes itself when closed, so the returned pointer is valid only until then.
    auto* window = new JournalWindow(std::move(sources), parent);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

JournalWindow* openGuestJournal(JournalWindowSources sources, const QString& guestIndex,
                                const QString& guestName, QWidget* parent) {
    // The guest fields are set before construction, because the constructor uses the index for the
    // start date, the filter and the guest label.
    sources.guestIndex = guestIndex;
    sources.guestName = guestName;
    return openJournalWindow(std::move(sources), parent);
}

} // namespace korvalo
