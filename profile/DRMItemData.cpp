/*
 * Collects the display names of a drop-down row's choices, in list order.
 */
#include "profile/DRMItemData.h"

std::vector<std::string> wxComboBoxData::GetNameArray() const {
    std::vector<std::string> names;
    names.reserve(m_items.size());
    for (const auto& item : m_items) names.push_back(item.GetName());
    return names;
}
