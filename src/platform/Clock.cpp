/*
 * Breaks a moment into UTC calendar fields, taking the present moment from the clock that Get
 * returns.
 */
#include "platform/Clock.h"

#include "platform/ServiceSlot.h"

namespace {

class CSystemClock : public IClock {
public:
    QDateTime NowUtc() const override { return QDateTime::currentDateTimeUtc(); }
};

}  // namespace

namespace clock_service {

IMPLEMENT_SERVICE(Get, Install, const IClock, const CSystemClock)

SystemTime ToFields(const QDateTime& when)
{
    // Converted first, so that date and time both belong to the UTC day.
    const QDateTime utc = when.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    SystemTime st;
    st.year = d.year();
    st.month = d.month();
    // The remainder turns Sunday's 7 into 0 and leaves Monday to Saturday at 1 to 6.
    st.dayOfWeek = d.dayOfWeek() % 7;  // Qt: Monday 1 .. Sunday 7
    st.day = d.day();
    st.hour = t.hour();
    st.minute = t.minute();
    st.second = t.second();
    st.millisecond = t.msec();
    return st;
}

SystemTime NowUtcFields() { return ToFields(Get().NowUtc()); }

}  // namespace clock_service
