#pragma once

#include "app/app_spec.h"
#include "app/providers.h"
#include "engine_app.h"
#include "services/settings_service.h"

namespace tavrin {

// Bound by TavrinBootstrap::run; read anywhere else they fail with these texts.
inline const Provider<const AppSpec> appSpecProvider{
    "appSpecProvider",
    unimplemented<const AppSpec>("appSpecProvider must be overridden by TavrinBootstrap.run")};

inline const Provider<SettingsService> settingsServiceProvider{
    "settingsServiceProvider",
    unimplemented<SettingsService>(
        "settingsServiceProvider must be overridden by TavrinBootstrap.run")};

// The engine's host, through which the tool reaches the plug-ins; not owned by the scope.
inline const Provider<engine::AppHost> appHostProvider{
    "appHostProvider",
    unimplemented<engine::AppHost>("appHostProvider must be overridden by TavrinBootstrap.run")};

}  // namespace tavrin
