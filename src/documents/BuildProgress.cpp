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

void InstallBuildProgress(IBuildProgressService* service)
{
    g_service.Install(service);
}

} // namespace build_services
