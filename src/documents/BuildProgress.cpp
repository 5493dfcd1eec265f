#include "documents/BuildProgress.h"

namespace build_services {
namespace {

IBuildProgressService* g_service = nullptr;

} // namespace

std::unique_ptr<IBuildProgress> CreateBuildProgress()
{
    return g_service ? g_service->CreateBuildProgress() : nullptr;
}

void InstallBuildProgress(IBuildProgressService* service)
{
    g_service = service;
}

} // namespace build_services
