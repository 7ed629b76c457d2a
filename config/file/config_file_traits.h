/*
 * Gives each device kind its file strings at compile time through specialisations of one template.
 * The primary template has no definition, so using a kind without a specialisation fails to
 * compile.
 */
#pragma once

#include "device/dash_logger_traits.h"
#include "device/kvr/dev_wft.h"

#include <string>

// What the configuration file of each device kind names after the kind: the
// extension letter, the tag of the older device description block, and the
// open-dialog filter of the older versions it converts.
template <class Dev>
struct ConfigFileTraits;

template <>
struct ConfigFileTraits<Dev_RQV3> {
    static std::string Letter() { return "R"; }
    static std::string ModelTag() { return "RQV3"; }
    static std::string OlderDescription() { return "*.R12 ... *.R55"; }
    // The filter matches just the extensions listed here; the description is a label, so a number
    // inside its range but not in this list, such as R22, is not offered.
    static std::string OlderPattern()
    {
        return "*.R55;*.R54;*.R53;*.R52;*.R51;*.R50;*.R45;*.R44;*.R43;*.R42;*.R41;*.R40;*.R32;*.R31;*.R30;"
               "*.R21;*.R20;*.R19;*.R18;*.R17;*.R16;*.R15;*.R14;*.R12";
    }
};

template <>
struct ConfigFileTraits<Dev_NQV3> {
    static std::string Letter() { return "N"; }
    static std::string ModelTag() { return "NQV3"; }
    static std::string OlderDescription() { return "*.N13 ... *.N15"; }
    static std::string OlderPattern() { return "*.N15;*.N14;*.N13"; }
};

template <>
struct ConfigFileTraits<Dev_HQV3> {
    // The file letter is U although the model tag starts with H; the older patterns below must use
    // the same letter.
    static std::string Letter() { return "U"; }
    static std::string ModelTag() { return "HQV3"; }
    static std::string OlderDescription() { return "*.U11 ... *.U25"; }
    static std::string OlderPattern() { return "*.U25;*.U24;*.U23;*.U22;*.U21;*.U16;*.U15;*.U14;*.U13;*.U12;*.U11"; }
};

// This kind takes its strings from the device class, so a change belongs there.
template <>
struct ConfigFileTraits<Dev_WFT> {
    static std::string Letter() { return Dev_WFT::GetFileLetter().toStdString(); }
    static std::string ModelTag() { return Dev_WFT::GetModelTag(); }
    static std::string OlderDescription()
    {
        // One call fills both strings; each of these two methods keeps one and drops the other.
        QString description, pattern;
        Dev_WFT::GetOldFileFilter(description, pattern);
        return description.toStdString();
    }
    static std::string OlderPattern()
    {
        QString description, pattern;
        Dev_WFT::GetOldFileFilter(description, pattern);
        return pattern.toStdString();
    }
};
