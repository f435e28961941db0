/*
 * Numeric resource identifiers, the form in which ResourceBytes takes its argument.
 */
#pragma once
#define IDI_PROGRAM 1
#define IDR_CHECKMARK_PNG 101
#define IDR_MENU_SKIN 102
