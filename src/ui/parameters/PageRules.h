#pragma once
#include "parameters/PageDef.h"

namespace pl::blocks {
struct ParameterSet;
}

namespace pl::ui {

class ParameterPage;

// What a page does beyond its table: dependencies between its fields and the few rules of
// its own. Stateless; every page of one kind shares one instance.
class PageRules {
public:
    virtual ~PageRules() = default;

    // Whether the page's dependencies lock the field, given the working values.
    virtual bool locks(const FieldDef& field, const blocks::ParameterSet& working) const
    {
        (void)field;
        (void)working;
        return false;
    }
    // When the page is first shown, before its first refresh.
    virtual void opening(ParameterPage& page) const { (void)page; }
    // At the end of every refresh.
    virtual void refreshed(ParameterPage& page) const { (void)page; }
    // After a click on a button of the group has stored its index.
    virtual void clicked(ParameterPage& page, const FieldDef& group, int index) const
    {
        (void)page;
        (void)group;
        (void)index;
    }
    // A spin click the page handles itself; false leaves it to the step rule.
    virtual bool spin(ParameterPage& page, const FieldDef& field, int change) const
    {
        (void)page;
        (void)field;
        (void)change;
        return false;
    }
};

}  // namespace pl::ui
