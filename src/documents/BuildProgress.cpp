/*
 * Keeps the installed progress service in one slot and asks it for a new window, or answers
 * nullptr while none is installed.
 */
#include "documents/BuildProgress.h"

#include "platform/ServiceSlot.h"

namespace build_services {
namespace {

CServiceSlot<IBuildProgressService> g_service;

} // namespace

std::unique_ptr<IBuildProgress> CreateBuildProgress()
{
    IBuildProgressService* service = g_service.Get();
    return service ? service->CreateBuildProgress() : nullptr;
}

IMPLEMENT_SERVICE_INSTALLER(g_service, InstallBuildProgress)

} // namespace build_services
