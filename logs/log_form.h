#pragma once

#include "core/clock.h"
#include "io/account_config.h"
#include "io/data_server.h"
#include "io/local_folders.h"
#include "io/wait_job.h"
#include "logs/log_fetch.h"
#include "logs/log_rules.h"
#include "records/codec.h"

#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class QChartView;
class QComboBox;
class QFrame;
class QListWidget;
class QPushButton;

namespace korvalo {

class PictureBox;

// What the log window reads from the console: the server and account, the local
// folder of log.ini, today, and the branch chosen in the main window at the moment
// of each load together with its guest list.
struct LogFormSources {
    DataServer& server;
    AccountConfig account;
    LocalFolders folders;
    const Clock& clock;
    std::function<QString()> branchKey;
    std::function<QString()> branchLabel;
    std::function<const GuestList&()> guests;
    // Waits for the download and the counting while the windows keep painting; none:
    // they run on the window's thread.
    Waiter* waiter = nullptr;
};

// A counter that lists the names behind it when clicked.
class CounterLabel : public QLabel {
    Q_OBJECT
public:
    explicit CounterLabel(QWidget* parent = nullptr);
Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The log evaluation window Log_form: one branch's admission log of one month, its
// counters, the names behind them and the entry charts.
class LogForm : public QWidget {
    Q_OBJECT
public:
    explicit LogForm(LogFormSources sources, QWidget* owner = nullptr);
    ~LogForm() override;

    // ---- Handlers (a choice made in code runs them as a click does) ----
    void Timer1_Timer();
    void Zeitraum_Click();
    void MonatA_Click();
    void JahrA_Click();
    void RX_Click();
    void GG2_Click();
    void GMS_Click();
    void GOS_Click();
    void GW_Click();
    void Command1_Click();
    void Combo1_Click();
    void Combo2_Click();
    // Chooses row of a picker and runs its handler.
    void chooseZeitraum(int row);
    void chooseMonth(int row);
    void chooseYear(int row);
    void chooseDate(int row);
    void chooseWeekday(int row);

    // Asks for a file and saves the chart shown in view as a PNG picture.
    void saveChart(QChartView* view);

    // ---- Controls and hidden state ----
    QTimer& Timer1() { return m_timer1; }
    QComboBox* Zeitraum() const { return m_zeitraum; }
    QComboBox* MonatA() const { return m_monatA; }
    QComboBox* JahrA() const { return m_jahrA; }
    QComboBox* Combo1() const { return m_combo1; }
    QComboBox* Combo2() const { return m_combo2; }
    QPushButton* Command1() const { return m_command1; }
    QChartView* MSChart(int number) const; // 1 to 3
    QListWidget* List1() const { return m_list1; }
    QLabel* label(const char* objectName) const;

    int loadingFlag() const { return m_loadingFlag; }
    QStringList gastlist() const;
    QStringList gastwlist() const;
    const QStringList& ListDatum() const { return m_listDatum; }
    const LogCounts& counts() const { return m_counts; }
    // How the last load ended.
    LogFetch::Outcome lastOutcome() const { return m_lastOutcome; }

private:
    // The picker set to row, then its handler, as a click does.
    void choose(QComboBox* picker, int row, void (LogForm::*click)());
    void buildUi();
    QWidget* buildPickers();
    QWidget* buildCounters();
    QWidget* buildNames();
    QWidget* buildCharts();
    void Form_Load();
    void resetDisplay();
    void loadPeriod(const LogPeriod& period);
    void Fetch_log(const LogPeriod& period);
    void Read_log(LogFetch fetch);
    void Count_log();
    void showCounters();
    void showNames(NameGroup group);
    void Fill_days();
    void Chart_day(const QString& date);
    void Chart_weekday(int row);
    void drawDailyChart();
    void fillHourAverageChart();
    void hideCharts();
    void offerChartMenu(QChartView* view, const QPoint& at);

    LogFormSources m_sources;
    QTimer m_timer1;
    int m_loadingFlag = 0;
    LogLines m_lines;
    LogCounts m_counts;
    QStringList m_listDatum;
    LogFetch::Outcome m_lastOutcome = LogFetch::Outcome::NoLines;
    // The month, branch and guests of the last load.
    LogPeriod m_period;
    QString m_loadedKey;
    GuestList m_loadedGuests;

    PictureBox* m_rx = nullptr;
    QLabel* m_licname = nullptr;
    QLabel* m_label1 = nullptr;
    QComboBox* m_zeitraum = nullptr;
    QComboBox* m_monatA = nullptr;
    QComboBox* m_jahrA = nullptr;
    QLabel* m_auswahlH = nullptr;
    QLabel* m_zeitr = nullptr;
    QLabel* m_mom = nullptr;
    QLabel* m_label10 = nullptr;
    QLabel* m_label15 = nullptr;
    QLabel* m_serverStatus = nullptr;
    QLabel* m_gg = nullptr;
    QLabel* m_ge = nullptr;
    QLabel* m_gs = nullptr;
    CounterLabel* m_gg2 = nullptr;
    CounterLabel* m_gos = nullptr;
    CounterLabel* m_gms = nullptr;
    CounterLabel* m_gw = nullptr;
    QLabel* m_ftotal = nullptr;
    QLabel* m_ntxt = nullptr;
    QListWidget* m_list1 = nullptr;
    QLabel* m_label14 = nullptr;
    QChartView* m_chart[3] = {nullptr, nullptr, nullptr};
    QPushButton* m_command1 = nullptr;
    QComboBox* m_combo1 = nullptr;
    QComboBox* m_combo2 = nullptr;
    QWidget* m_command1Box = nullptr;
    QWidget* m_combo1Box = nullptr;
    QWidget* m_combo2Box = nullptr;
    QFrame* m_pic3 = nullptr;
    QLabel* m_label19 = nullptr;
};

} // namespace korvalo
