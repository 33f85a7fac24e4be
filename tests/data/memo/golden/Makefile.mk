# Builds the demo tool.
CC ?= gcc
CFLAGS := -O2 -Wall
SRCS = $(wildcard src/*.c)
OBJS = $(patsubst %.c,%.o,$(SRCS))

.PHONY: all clean

all: demo

demo: $(OBJS)
	$(CC) $(CFLAGS) -o $@ $^ ${LDLIBS}

%.o: %.c
	@echo "compiling $<"
	$(CC) $(CFLAGS) -c $< -o $@

ifeq ($(DEBUG),1)
CFLAGS += -g -DLEVEL=2
endif

clean:
	-rm -f $(OBJS) demo 'core'
