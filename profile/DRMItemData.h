#pragma once

#include "columntree/ColumnTreeModel.h"

#include <memory>
#include <string>
#include <vector>

// The data the option grid attaches to its rows. No window is involved, so the rules that fill
// and edit rows can be driven without a display.

/// Which editor a grid row opens.
enum wxCtrlStyle {
    wxCTRL_NONE = -1,      ///< no editor (category rows, read-only options)
    wxCTRL_TEXT = 0,       ///< a text box
    wxCTRL_COMBO = 1,      ///< a fixed list
    wxCTRL_EDITCOMBO = 2,  ///< a list whose last entry asks for a value of the user's own
};

/// Kinds of a drop-down choice.
constexpr int ITEM_PLAIN = 0x10;
constexpr int ITEM_CUSTOM = 0x40;

/// One choice of a drop-down row.
class wxEditComboBoxItemData {
public:
    wxEditComboBoxItemData(const std::string& name, const std::string& value, int number, int kind)
        : m_name(name), m_value(value), m_number(number), m_kind(kind) {}

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetValue() const { return m_value; }
    void SetValue(const std::string& value) { m_value = value; }
    int GetNumber() const { return m_number; }
    int GetKind() const { return m_kind; }

private:
    std::string m_name;
    std::string m_value;
    int m_number;
    int m_kind;
};

/// The choices of a drop-down row, in the order the list shows them.
class wxComboBoxData {
public:
    void AppendItemData(const std::string& name, const std::string& value, int number, int kind) {
        m_items.emplace_back(name, value, number, kind);
    }
    std::vector<std::string> GetNameArray() const;
    size_t GetCount() const { return m_items.size(); }
    /// Null outside the items.
    wxEditComboBoxItemData* GetItem(size_t index) { return index < m_items.size() ? &m_items[index] : nullptr; }
    const wxEditComboBoxItemData* GetItem(size_t index) const {
        return index < m_items.size() ? &m_items[index] : nullptr;
    }

private:
    std::vector<wxEditComboBoxItemData> m_items;
};

/// What a grid row knows beyond its texts. Category rows have an empty option name.
class wxDRMItemData : public CColumnTreeItemData {
public:
    wxDRMItemData(const std::string& comment, const std::string& optionName)
        : m_comment(comment), m_optionName(optionName) {}

    const std::string& GetComment() const { return m_comment; }
    const std::string& GetOptionName() const { return m_optionName; }
    bool IsCategory() const { return m_optionName.empty(); }

    /// Null for a row without a list.
    wxComboBoxData* GetChoices() const { return m_choices.get(); }
    void SetChoices(std::unique_ptr<wxComboBoxData> choices) { m_choices = std::move(choices); }

    /// An empty display value becomes a copy of the edit value.
    void SetCtrl(wxCtrlStyle kind, const std::string& edit, const std::string& display) {
        m_kind = kind;
        m_editValue = edit;
        m_displayValue = display.empty() ? edit : display;
    }
    wxCtrlStyle GetKind() const { return m_kind; }
    void SetKind(wxCtrlStyle kind) { m_kind = kind; }
    const std::string& GetEditValue() const { return m_editValue; }
    const std::string& GetDisplayValue() const { return m_displayValue; }

private:
    std::string m_comment;
    std::string m_optionName;
    std::unique_ptr<wxComboBoxData> m_choices;
    wxCtrlStyle m_kind = wxCTRL_NONE;
    std::string m_editValue;
    std::string m_displayValue;
};
