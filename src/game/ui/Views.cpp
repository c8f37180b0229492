/*
 * Tabs switch visibility by passing their canvas group to FrameWorkUtility::SetActive.
 */
#include "game/ui/Views.h"

#include "game/ui/FrameWorkUtility.h"

void TabBase::OnShowTab() { FrameWorkUtility::SetActive(groupTab.get(), true); }
void TabBase::OnHideTab() { FrameWorkUtility::SetActive(groupTab.get(), false); }
