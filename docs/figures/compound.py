"""Drawn by stages.compound."""
import stages

stages.compound()
