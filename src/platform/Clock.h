// The program's one source of the current time, replaceable by tests.
#pragma once

#include "platform/ServiceSlot.h"

#include <QDateTime>

struct SystemTime {
    int year = 0;
    int month = 0;      // 1..12
    int dayOfWeek = 0;  // 0 = Sunday
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

class IClock {
public:
    virtual ~IClock() = default;
    virtual QDateTime NowUtc() const = 0;
};

namespace clock_service {

// The clock in use: the system clock unless a test installed another.
const IClock& Get();

// Installs a clock (not owned; nullptr restores the system clock).
void Install(const IClock* clock);

// The current UTC time broken into its fields.
SystemTime NowUtcFields();

SystemTime ToFields(const QDateTime& utc);

}  // namespace clock_service

// A clock that returns a set time and can be advanced; for tests.
class CFixedClock : public IClock {
public:
    explicit CFixedClock(QDateTime utc) : now_(std::move(utc)) {}
    QDateTime NowUtc() const override { return now_; }
    void Set(QDateTime utc) { now_ = std::move(utc); }
    void AdvanceMs(qint64 ms) { now_ = now_.addMSecs(ms); }

private:
    QDateTime now_;
};

// Installs a clock for the lifetime of the guard.
class CClockOverride {
public:
    explicit CClockOverride(const IClock& clock) : scope_(clock_service::Install, clock) {}

private:
    CScopedService<const IClock> scope_;
};
