// SPDX-License-Identifier: GPL-2.0
/*
 * A simulated 1-Wire bus master for testing user space against the kernel's own w1 core and
 * netlink connector. Built into a User-Mode Linux test kernel, it offers only reset_bus and
 * touch_bit; behind them thermometer chips answer slot by slot, so that the kernel's reset,
 * touch, search and thermometer driver run unchanged.
 *
 * The buses come from the kernel command line:
 *
 *   qtm614_w1_sim.masters=MASTER;MASTER;...
 *
 * Each MASTER is a comma-separated list of items (an empty one is a bus without chips):
 *   FF.SSSSSSSSSSSS=T[/crcN][/leaveN][/badrom][/parasite]
 *                a chip: family (28 or 10), 48-bit serial in hex, the temperature in sixteenths
 *                of a degree (may be negative); crcN: every N-th Read Scratchpad returns a
 *                changed temperature byte under the true CRC; leaveN: the chip leaves the bus
 *                after two bytes of its N-th scratchpad read; badrom: its ROM ID's CRC is wrong;
 *                parasite: the chip is parasite-powered, and since this master has no strong
 *                pull-up it browns out in every Convert T, its scratchpad keeping what it held
 *                (the power-on value); Read Power Supply gives 0
 *   ds2490       the reset always reports a presence pulse, as the DS2490's does
 *   short        the line is held low: every slot reads 0, the reset reads as presence
 *   stall=MS     every reset takes MS milliseconds
 *
 * Master k of the list becomes the kernel's w1_bus_master k. Writing k to the parameter
 * "remove" (/sys/module/qtm614_w1_sim/parameters/remove) removes that master.
 */

#include <linux/delay.h>
#include <linux/kernel.h>
#include <linux/module.h>
#include <linux/moduleparam.h>
#include <linux/mutex.h>
#include <linux/slab.h>
#include <linux/string.h>
#include <linux/w1.h>

#define SIM_MAX_MASTERS 8
#define SIM_MAX_CHIPS 8
#define SIM_PAD_LEN 9

enum sim_state {
	SIM_IDLE,	/* waits for a reset */
	SIM_ROM_CMD,	/* receives the ROM command */
	SIM_SEND,	/* sends out[] */
	SIM_MATCH,	/* receives 64 ROM bits */
	SIM_SEARCH,	/* takes part in a search pass */
	SIM_FUNC_CMD,	/* receives the function command */
	SIM_RECEIVE,	/* receives Write Scratchpad bytes */
	SIM_ONES,	/* read slots give 1: conversion done, externally powered */
};

struct sim_chip {
	u8 rom[8];
	int sixteenths;
	int crc_every;
	int leave_on;
	int pad_reads;
	bool gone;
	bool parasite;
	u8 pad[SIM_PAD_LEN];
	u8 eeprom[3];
	enum sim_state state;
	int bit;		/* the slot within the current state */
	u8 byte;		/* the byte being received */
	u8 out[SIM_PAD_LEN];
	int out_len;
	int out_stop;		/* SIM_SEND: leave the bus after this many bytes (0: never) */
	bool rom_sent;		/* SIM_SEND of the ROM: function command next */
	int receive_len;
};

struct sim_master {
	struct w1_bus_master bus;
	struct sim_chip chips[SIM_MAX_CHIPS];
	int chip_count;
	bool ds2490;
	bool shorted;
	int stall_ms;
	bool added;
	char name[16];
};

static char *masters = "";
module_param(masters, charp, 0444);
MODULE_PARM_DESC(masters, "the simulated buses, ';' between masters, ',' between items");

static struct sim_master sim_masters[SIM_MAX_MASTERS];
static int sim_master_count;
static DEFINE_MUTEX(sim_lock);

static bool is_ds18s20(const struct sim_chip *chip)
{
	return chip->rom[0] == 0x10;
}

static void store_temperature(struct sim_chip *chip, int sixteenths)
{
	if (is_ds18s20(chip)) {
		/* Half degrees, and COUNT_REMAIN for the sixteenths. */
		int halves = (sixteenths + 4) >> 3;
		int whole = (sixteenths + 4) >> 4;

		chip->pad[0] = halves & 0xFF;
		chip->pad[1] = (halves >> 8) & 0xFF;
		chip->pad[6] = 12 - (sixteenths - 16 * whole);
		chip->pad[7] = 0x10;
	} else {
		chip->pad[0] = sixteenths & 0xFF;
		chip->pad[1] = (sixteenths >> 8) & 0xFF;
	}
	chip->pad[8] = w1_calc_crc8(chip->pad, 8);
}

static void power_up(struct sim_chip *chip)
{
	chip->eeprom[0] = 0x4B;
	chip->eeprom[1] = 0x46;
	chip->eeprom[2] = 0x7F;
	memset(chip->pad, 0xFF, sizeof(chip->pad));
	chip->pad[2] = chip->eeprom[0];
	chip->pad[3] = chip->eeprom[1];
	if (is_ds18s20(chip)) {
		chip->pad[4] = 0xFF;
		chip->pad[5] = 0xFF;
	} else {
		chip->pad[4] = chip->eeprom[2];
		chip->pad[5] = 0xFF;
		chip->pad[6] = 0x0C;
		chip->pad[7] = 0x10;
	}
	store_temperature(chip, 85 * 16); /* the power-on value */
}

static bool rom_bit(const struct sim_chip *chip, int n)
{
	return (chip->rom[n / 8] >> (n % 8)) & 1;
}

static void send(struct sim_chip *chip, const u8 *bytes, int len, bool rom)
{
	memcpy(chip->out, bytes, len);
	chip->out_len = len;
	chip->out_stop = 0;
	chip->rom_sent = rom;
	chip->bit = 0;
	chip->state = SIM_SEND;
}

static void read_scratchpad(struct sim_chip *chip)
{
	++chip->pad_reads;
	send(chip, chip->pad, SIM_PAD_LEN, false);
	if (chip->crc_every && chip->pad_reads % chip->crc_every == 0)
		chip->out[0] ^= 0x10; /* a degree off, under the true CRC */
	if (chip->leave_on && chip->pad_reads == chip->leave_on)
		chip->out_stop = 2;
}

static void rom_command(struct sim_chip *chip, u8 command)
{
	chip->bit = 0;
	switch (command) {
	case 0x33: /* Read ROM */
		send(chip, chip->rom, 8, true);
		break;
	case 0x55: /* Match ROM */
		chip->state = SIM_MATCH;
		break;
	case 0xF0: /* Search ROM */
		chip->state = SIM_SEARCH;
		break;
	case 0xCC: /* Skip ROM */
		chip->state = SIM_FUNC_CMD;
		chip->byte = 0;
		break;
	default: /* Alarm Search among them: these chips never alarm */
		chip->state = SIM_IDLE;
		break;
	}
}

static void function_command(struct sim_chip *chip, u8 command)
{
	chip->bit = 0;
	switch (command) {
	case 0x44: /* Convert T: done at once, or never without a strong pull-up */
		if (!chip->parasite)
			store_temperature(chip, chip->sixteenths);
		chip->state = SIM_ONES;
		break;
	case 0xBE: /* Read Scratchpad */
		read_scratchpad(chip);
		break;
	case 0x4E: /* Write Scratchpad */
		chip->receive_len = is_ds18s20(chip) ? 2 : 3;
		chip->out_len = 0;
		chip->byte = 0;
		chip->state = SIM_RECEIVE;
		break;
	case 0x48: /* Copy Scratchpad */
		memcpy(chip->eeprom, chip->pad + 2, is_ds18s20(chip) ? 2 : 3);
		chip->state = SIM_ONES;
		break;
	case 0xB8: /* Recall E2 */
		memcpy(chip->pad + 2, chip->eeprom, is_ds18s20(chip) ? 2 : 3);
		chip->pad[8] = w1_calc_crc8(chip->pad, 8);
		chip->state = SIM_ONES;
		break;
	case 0xB4: /* Read Power Supply: a parasite-powered chip pulls the slot low */
		if (chip->parasite) {
			static const u8 low;

			send(chip, &low, 1, false);
		} else {
			chip->state = SIM_ONES;
		}
		break;
	default:
		chip->state = SIM_IDLE;
		break;
	}
}

/* What the chip puts on the line in this slot: 0 pulls it low. */
static int chip_drives(const struct sim_chip *chip)
{
	if (chip->gone)
		return 1;
	switch (chip->state) {
	case SIM_SEND:
		return (chip->out[chip->bit / 8] >> (chip->bit % 8)) & 1;
	case SIM_SEARCH:
		if (chip->bit % 3 == 0)
			return rom_bit(chip, chip->bit / 3);
		if (chip->bit % 3 == 1)
			return !rom_bit(chip, chip->bit / 3);
		return 1;
	default:
		return 1;
	}
}

/* Receives a bit, least significant first: true when the byte is whole. */
static bool receive_bit(struct sim_chip *chip, int line)
{
	if (chip->bit % 8 == 0)
		chip->byte = 0;
	if (line)
		chip->byte |= 1 << (chip->bit % 8);
	++chip->bit;
	return chip->bit % 8 == 0;
}

/* The chip sees the slot's level. */
static void chip_sees(struct sim_chip *chip, int line)
{
	if (chip->gone)
		return;
	switch (chip->state) {
	case SIM_ROM_CMD:
		if (receive_bit(chip, line))
			rom_command(chip, chip->byte);
		break;
	case SIM_FUNC_CMD:
		if (receive_bit(chip, line))
			function_command(chip, chip->byte);
		break;
	case SIM_SEND:
		++chip->bit;
		if (chip->out_stop && chip->bit == 8 * chip->out_stop) {
			chip->gone = true;
		} else if (chip->bit == 8 * chip->out_len) {
			chip->bit = 0;
			chip->byte = 0;
			chip->state = chip->rom_sent ? SIM_FUNC_CMD : SIM_ONES;
		}
		break;
	case SIM_MATCH:
		if (line != rom_bit(chip, chip->bit)) {
			chip->state = SIM_IDLE;
		} else if (++chip->bit == 64) {
			chip->bit = 0;
			chip->state = SIM_FUNC_CMD;
		}
		break;
	case SIM_SEARCH:
		if (chip->bit % 3 == 2 && line != rom_bit(chip, chip->bit / 3)) {
			chip->state = SIM_IDLE;
		} else if (++chip->bit == 3 * 64) {
			chip->bit = 0;
			chip->state = SIM_FUNC_CMD;
		}
		break;
	case SIM_RECEIVE:
		if (receive_bit(chip, line)) {
			chip->pad[2 + chip->out_len++] = chip->byte;
			chip->pad[8] = w1_calc_crc8(chip->pad, 8);
			if (chip->out_len == chip->receive_len)
				chip->state = SIM_ONES;
		}
		break;
	default:
		break;
	}
}

static u8 sim_touch_bit(void *data, u8 bit)
{
	struct sim_master *m = data;
	int line = bit ? 1 : 0;
	int i;

	if (m->shorted)
		return 0;
	for (i = 0; i < m->chip_count; ++i)
		line &= chip_drives(&m->chips[i]);
	for (i = 0; i < m->chip_count; ++i)
		chip_sees(&m->chips[i], line);
	return line;
}

/* 0: a presence pulse, 1: none. */
static u8 sim_reset_bus(void *data)
{
	struct sim_master *m = data;
	bool presence = false;
	int i;

	if (m->stall_ms)
		msleep(m->stall_ms);
	if (m->shorted)
		return 0;
	for (i = 0; i < m->chip_count; ++i) {
		struct sim_chip *chip = &m->chips[i];

		chip->bit = 0;
		chip->byte = 0;
		chip->state = chip->gone ? SIM_IDLE : SIM_ROM_CMD;
		presence |= !chip->gone;
	}
	/* The DS2490's reset fails only when the USB transfer does. */
	if (m->ds2490)
		return 0;
	return presence ? 0 : 1;
}

static int parse_chip(struct sim_master *m, char *item)
{
	struct sim_chip *chip;
	unsigned int family;
	unsigned long long serial;
	int sixteenths;
	char *option;
	int i;

	if (m->chip_count == SIM_MAX_CHIPS)
		return -E2BIG;
	chip = &m->chips[m->chip_count];
	memset(chip, 0, sizeof(*chip));
	option = strchr(item, '/');
	if (option)
		*option++ = '\0';
	if (sscanf(item, "%2x.%12llx=%d", &family, &serial, &sixteenths) != 3)
		return -EINVAL;
	chip->rom[0] = family;
	for (i = 1; i < 7; ++i)
		chip->rom[i] = (serial >> (8 * (i - 1))) & 0xFF;
	chip->rom[7] = w1_calc_crc8(chip->rom, 7);
	chip->sixteenths = sixteenths;
	while (option) {
		char *next = strchr(option, '/');

		if (next)
			*next++ = '\0';
		if (!strcmp(option, "badrom"))
			chip->rom[7] ^= 0xFF;
		else if (!strcmp(option, "parasite"))
			chip->parasite = true;
		else if (sscanf(option, "crc%d", &chip->crc_every) != 1 &&
			 sscanf(option, "leave%d", &chip->leave_on) != 1)
			return -EINVAL;
		option = next;
	}
	power_up(chip);
	++m->chip_count;
	return 0;
}

static int parse_master(struct sim_master *m, char *desc)
{
	char *item;

	while ((item = strsep(&desc, ",")) != NULL) {
		int err = 0;

		if (!*item)
			continue;
		if (!strcmp(item, "ds2490"))
			m->ds2490 = true;
		else if (!strcmp(item, "short"))
			m->shorted = true;
		else if (sscanf(item, "stall=%d", &m->stall_ms) == 1)
			;
		else
			err = parse_chip(m, item);
		if (err) {
			pr_err("qtm614_w1_sim: bad item \"%s\"\n", item);
			return err;
		}
	}
	return 0;
}

static int remove_master(const char *value, const struct kernel_param *kp)
{
	int k;
	int err = kstrtoint(value, 10, &k);

	if (err)
		return err;
	mutex_lock(&sim_lock);
	if (k < 1 || k > sim_master_count || !sim_masters[k - 1].added) {
		mutex_unlock(&sim_lock);
		return -ENOENT;
	}
	sim_masters[k - 1].added = false;
	mutex_unlock(&sim_lock);
	w1_remove_master_device(&sim_masters[k - 1].bus);
	return 0;
}

static const struct kernel_param_ops remove_ops = {
	.set = remove_master,
};
module_param_cb(remove, &remove_ops, NULL, 0200);
MODULE_PARM_DESC(remove, "write k to remove master k of the list");

static int __init sim_init(void)
{
	char *copy = kstrdup(masters, GFP_KERNEL);
	char *rest = copy;
	char *desc;
	int err = 0;

	if (!copy)
		return -ENOMEM;
	if (!*copy)
		rest = NULL; /* no masters */
	while (!err && (desc = strsep(&rest, ";")) != NULL) {
		struct sim_master *m;

		if (sim_master_count == SIM_MAX_MASTERS) {
			err = -E2BIG;
			break;
		}
		m = &sim_masters[sim_master_count];
		err = parse_master(m, desc);
		if (err)
			break;
		snprintf(m->name, sizeof(m->name), "qtm614-sim-%d", sim_master_count + 1);
		m->bus.data = m;
		m->bus.touch_bit = sim_touch_bit;
		m->bus.reset_bus = sim_reset_bus;
		m->bus.dev_id = m->name;
		err = w1_add_master_device(&m->bus);
		if (!err)
			m->added = true;
		++sim_master_count;
	}
	kfree(copy);
	if (err)
		pr_err("qtm614_w1_sim: masters=\"%s\" not set up: %d\n", masters, err);
	return err;
}
late_initcall(sim_init);

MODULE_LICENSE("GPL");
MODULE_DESCRIPTION("Simulated 1-Wire bus master with thermometer chips, for tests");
