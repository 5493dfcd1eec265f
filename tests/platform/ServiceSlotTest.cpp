/*
 * Checks a slot that holds a pointer to a replaceable service. With a default type, Get gives a
 * reference and falls back to that default; without one it gives a pointer that is null until
 * something is installed. Installing null empties the slot again, and a CScopedService has the
 * same effect when it leaves scope.
 */
#include "platform/ServiceSlot.h"

#include <gtest/gtest.h>

namespace {

class IGreeter {
  public:
    virtual ~IGreeter() = default;
    virtual int Greet() const = 0;
};

class CDefaultGreeter : public IGreeter {
  public:
    int Greet() const override { return 1; }
};

class CFakeGreeter : public IGreeter {
  public:
    int Greet() const override { return 2; }
};

CServiceSlot<IGreeter, CDefaultGreeter> g_greeter;
CServiceSlot<IGreeter> g_optional;

void InstallGreeter(IGreeter* greeter)
{
    g_greeter.Install(greeter);
}
void InstallOptional(IGreeter* greeter)
{
    g_optional.Install(greeter);
}

TEST(ServiceSlotTest, AnswersTheInstalledServiceElseTheDefault)
{
    EXPECT_EQ(g_greeter.Get().Greet(), 1);
    CFakeGreeter fake;
    InstallGreeter(&fake);
    EXPECT_EQ(&g_greeter.Get(), &fake);
    InstallGreeter(nullptr);
    EXPECT_EQ(g_greeter.Get().Greet(), 1);
}

TEST(ServiceSlotTest, WithoutDefaultIsNullUntilInstalled)
{
    EXPECT_EQ(g_optional.Get(), nullptr);
    CFakeGreeter fake;
    InstallOptional(&fake);
    EXPECT_EQ(g_optional.Get(), &fake);
    InstallOptional(nullptr);
    EXPECT_EQ(g_optional.Get(), nullptr);
}

TEST(ServiceSlotTest, ScopedServicePutsTheDefaultBack)
{
    CFakeGreeter fake;
    {
        // The guard takes the installing function and the service; fake is declared outside the
        // block, so it outlives both guards.
        const CScopedService scoped(&InstallGreeter, fake);
        const CScopedService scopedOptional(&InstallOptional, fake);
        EXPECT_EQ(g_greeter.Get().Greet(), 2);
        EXPECT_EQ(g_optional.Get(), &fake);
    }
    EXPECT_EQ(g_greeter.Get().Greet(), 1);
    EXPECT_EQ(g_optional.Get(), nullptr);
}

} // namespace
