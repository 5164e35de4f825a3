#include "monetisation/AdmobBanner.h"

#include "engine/core/SingleInstance.h"

namespace monetisation {

void AdmobBanner::Awake() { engine::ClaimSingleInstance(admob_, *this); }

void AdmobBanner::OnDestroy() { engine::ReleaseSingleInstance(admob_, *this); }

}  // namespace monetisation
